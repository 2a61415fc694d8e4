// The pool that codes blocks on several threads: results in submission order, equal to coding on
// one thread, and never more jobs in flight than the ring holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fstream>

#include "archive/byte_sink.h"
#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "codecs/limits.h"
#include "codecs/method.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "packer/block_coder.h"
#include "packer/far_packed.h"
#include "tests/unit/codec_test_data.h"
#include "tests/unit/temp_dir.h"

namespace zelt {
namespace {

LzEncoderMemory memory;  // the tests' own thread encodes with it

using testdata::Bytes;

struct Block {
  CodingKind kind;
  std::string descriptor;
  Bytes data;
};

// Blocks of every kind and cost: cheap runs next to slow random data, full and short lengths,
// pass jobs between coding jobs.
std::vector<Block> MixedBlocks(std::size_t count) {
  const std::string methods[] = {LzDescriptor(0), LzDescriptor(7), RleDescriptor(),
                                 LzDescriptor(3)};
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < count; ++i) {
    const auto seed = static_cast<std::uint32_t>(i);
    const std::size_t n = i % 5 == 0 ? 32768 : 1 + (i * 7919) % 32768;
    Bytes data;
    switch (i % 4) {
      case 0:
        data = testdata::Text(n, seed);
        break;
      case 1:
        data = testdata::Random(n, seed);
        break;
      case 2:
        data = testdata::Runs(n, seed);
        break;
      default:
        data = testdata::Binary(n, seed);
        break;
    }
    data.resize(n);
    blocks.push_back({i % 6 == 5 ? CodingKind::kPass : CodingKind::kEncode, methods[i % 4], data});
  }
  return blocks;
}

void Fill(CodingJob& job, const Block& block) {
  job.kind = block.kind;
  job.descriptor = block.descriptor;
  job.n = static_cast<std::uint16_t>(block.data.size());
  std::memcpy(job.plain.get(), block.data.data(), block.data.size());
}

// Packed bytes of each block coded on the calling thread; pass blocks give their plain bytes.
Bytes Expected(const Block& block) {
  if (block.kind == CodingKind::kPass) return block.data;
  Bytes packed(block.data.size() + 64);
  const std::uint16_t p = EncodeBlock(block.descriptor, block.data.data(), packed.data(),
                                      static_cast<std::uint16_t>(block.data.size()), memory);
  packed.resize(p);
  // An encoder that finds no saving may stop early: only the length then means anything.
  if (p >= block.data.size()) std::fill(packed.begin(), packed.end(), 0);
  return packed;
}

Bytes Result(const CodingJob& job) {
  if (job.kind == CodingKind::kPass) return Bytes(job.plain.get(), job.plain.get() + job.n);
  Bytes packed(job.packed.get(), job.packed.get() + job.packedLength);
  if (job.packedLength >= job.n) std::fill(packed.begin(), packed.end(), 0);
  return packed;
}

TEST(BlockCoder, ResultsComeBackInOrderAndEqualOneThreadsCoding) {
  const std::vector<Block> blocks = MixedBlocks(90);
  std::vector<Bytes> expected;
  for (const Block& block : blocks) expected.push_back(Expected(block));
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    BlockCoder coder;
    StartBlockCoder(coder, threads);
    ASSERT_EQ(coder.jobs.size(), threads == 1 ? 1 : kJobsPerThread * threads);
    std::size_t next = 0, done = 0;
    while (done < blocks.size()) {
      // Keep the ring full, then take the oldest back, as the archive writer does.
      while (next < blocks.size() && !CoderFull(coder)) {
        Fill(FreeJob(coder), blocks[next++]);
        SubmitJob(coder);
      }
      EXPECT_LE(coder.inFlight, coder.jobs.size());
      ASSERT_EQ(Result(OldestJob(coder)), expected[done]) << "block " << done;
      ReleaseOldestJob(coder);
      ++done;
    }
    EXPECT_TRUE(CoderEmpty(coder));
  }
}

TEST(BlockCoder, DecodesInOrderAndReportsDamagePerBlock) {
  const std::string lz = LzDescriptor(0);
  std::vector<Bytes> plain, packed;
  for (std::uint32_t i = 0; i < 40; ++i) {
    plain.push_back(testdata::Text(4000 + i * 300, i));
    Bytes p(plain.back().size() + 64);
    p.resize(EncodeBlock(lz, plain.back().data(), p.data(),
                         static_cast<std::uint16_t>(plain.back().size()), memory));
    if (i % 9 == 4) p.resize(p.size() / 2);  // cut short: the decoder must complain
    packed.push_back(p);
  }
  BlockCoder coder;
  StartBlockCoder(coder, 4);
  std::size_t next = 0;
  for (std::size_t done = 0; done < plain.size(); ++done) {
    while (next < plain.size() && !CoderFull(coder)) {
      CodingJob& job = FreeJob(coder);
      job.kind = CodingKind::kDecode;
      job.descriptor = lz;
      job.n = static_cast<std::uint16_t>(plain[next].size());
      job.packedLength = static_cast<std::uint16_t>(packed[next].size());
      std::memcpy(job.packed.get(), packed[next].data(), packed[next].size());
      SubmitJob(coder);
      ++next;
    }
    const CodingJob& job = OldestJob(coder);
    if (done % 9 == 4) {
      EXPECT_EQ(job.decoded, DecodeResult::kDamaged) << "block " << done;
    } else {
      ASSERT_EQ(job.decoded, DecodeResult::kOk) << "block " << done;
      EXPECT_EQ(Bytes(job.plain.get(), job.plain.get() + job.n), plain[done]) << "block " << done;
    }
    ReleaseOldestJob(coder);
  }
}

TEST(BlockCoder, StopsWithJobsStillInFlightAndStartsAgain) {
  BlockCoder coder;
  StartBlockCoder(coder, 6);
  const std::vector<Block> blocks = MixedBlocks(10);
  for (const Block& block : blocks) {
    if (CoderFull(coder)) break;
    Fill(FreeJob(coder), block);
    SubmitJob(coder);
  }
  StopBlockCoder(coder);  // a command that ends early: the workers still finish and join
  EXPECT_FALSE(HasWorkers(coder));
  StartBlockCoder(coder, 2);
  Fill(FreeJob(coder), blocks[1]);
  SubmitJob(coder);
  EXPECT_EQ(Result(OldestJob(coder)), Expected(blocks[1]));
  ReleaseOldestJob(coder);
}

// Jobs that read their block from a file on the worker that codes it: each reads exactly the
// bytes claimed for it, a block past the end of the file is filled up with zeros, and the short
// reads leave nothing in the owner's pending error.
TEST(BlockCoder, JobsReadTheirOwnBlocksOfAFile) {
  const std::string dir = test_support::MakeTempDir("zelt-bc-");
  const Bytes content = testdata::Text(100000, 7);
  std::ofstream(dir + "/f.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()),
             static_cast<std::streamsize>(content.size()));
  const std::string lz = LzDescriptor(0);
  constexpr std::size_t kBlock = 16384, kBlocks = 8;  // the last two lie past the end
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    File file;
    BindFile(file, *FromHostPath(dir + "/f.bin"));
    OpenExisting(file, Access::kRead);
    ASSERT_EQ(IoResult(), 0);
    BlockCoder coder;
    StartBlockCoder(coder, threads);
    std::size_t next = 0;
    for (std::size_t done = 0; done < kBlocks; ++done) {
      while (next < kBlocks && !CoderFull(coder)) {
        CodingJob& job = FreeJob(coder);
        job.kind = next % 2 == 0 ? CodingKind::kEncode : CodingKind::kPass;
        job.descriptor = lz;
        job.n = kBlock;
        job.readFrom = ClaimRead(file, kBlock);
        job.readHandle = file.handle;
        SubmitJob(coder);
        ++next;
      }
      CodingJob& job = OldestJob(coder);
      const std::size_t from = std::min(done * kBlock, content.size());
      const std::size_t got = std::min(content.size() - from, kBlock);
      Bytes expected(content.begin() + from, content.begin() + from + got);
      expected.resize(kBlock, 0);
      EXPECT_EQ(job.got, got) << "block " << done;
      Bytes plain(kBlock);
      if (job.kind == CodingKind::kEncode) {
        ASSERT_LT(job.packedLength, kBlock) << "block " << done;
        ASSERT_EQ(DecodeBlock(lz, job.packed.get(), job.packedLength, plain.data(), kBlock),
                  DecodeResult::kOk);
      } else {
        std::memcpy(plain.data(), job.plain.get(), kBlock);
      }
      EXPECT_TRUE(plain == expected) << "block " << done;
      ReleaseOldestJob(coder);
    }
    EXPECT_EQ(FilePosition(file), std::int64_t{kBlock * kBlocks});
    EXPECT_EQ(IoResult(), 0);
    CloseFile(file);
  }
  std::filesystem::remove_all(dir);
}

// The real-mode route of a coded block (the packed bytes handed on into far memory, then sent
// back through the stage) writes the same DataBlock as the packed buffer's route, whether the
// block packs or is stored, for every method and for blocks longer than the stage.
TEST(FarPacked, WritesTheSameDataBlocksAsAPackedBuffer) {
  const std::string methods[] = {LzDescriptor(0), LzDescriptor(4), LzDescriptor(7),
                                 RleDescriptor()};
  const Bytes blocks[] = {testdata::Text(32768, 1),   testdata::Runs(32768, 2),
                          testdata::Random(32768, 3), testdata::Text(700, 4),
                          testdata::Binary(5000, 5),  testdata::Random(40, 6, 2)};
  FarPacked far;
  for (const std::string& method : methods) {
    MemorySink viaBuffer;
    MemorySink viaFar;
    EntryWriter bufferWriter{&viaBuffer};
    EntryWriter farWriter{&viaFar};
    for (const Bytes& block : blocks) {
      const auto n = static_cast<std::uint16_t>(block.size());
      Bytes packed(n + kEncoderSlack);
      const std::uint16_t p = EncodeBlock(method, block.data(), packed.data(), n, memory);
      ASSERT_TRUE(WriteDataBlock(bufferWriter, method, block.data(), n, packed.data(), p));
      ASSERT_EQ(EncodeToFar(far, method, block.data(), n, memory), p);
      ASSERT_TRUE(WriteFarDataBlock(farWriter, method, block.data(), n, far, p));
    }
    EXPECT_TRUE(viaFar.bytes == viaBuffer.bytes) << "method " << method.substr(0, 3);
    EXPECT_GT(viaBuffer.bytes.size(), 0u);
  }
}

}  // namespace
}  // namespace zelt
