// Benchmark of the block codecs on a corpus file, cut into 16 384-byte blocks: encode speed at
// every LZ level, decode speed and packed size, beside the plain-scan reference encoder (on a
// sample of the blocks) and zlib levels 1 and 6 working on the same blocks.
//
// Usage: zelt_codec_bench corpus-file   (bench/make_corpus.sh builds one)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/lz_full.h"
#include "codecs/rle.h"
#include "tests/unit/lz_oracle.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

zelt::LzEncoderMemory memory;
constexpr std::size_t kBlock = 16384;

struct Block {
  const std::uint8_t* data;
  std::size_t size;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Best time of several runs: at least five, and at least a second in all, so that a moment of
// load from elsewhere on the machine does not decide the figure.
double BestSeconds(const std::function<void()>& run) {
  double best = 1e30;
  const double start = Now();
  for (int i = 0; i < 5 || Now() - start < 1.0; ++i) {
    const double t0 = Now();
    run();
    best = std::min(best, Now() - t0);
    if (i >= 50) break;
  }
  return best;
}

double MBs(std::size_t bytes, double seconds) { return bytes / seconds / 1e6; }

struct Row {
  std::string name;
  double encode = 0;   // MB/s of input
  double decode = 0;   // MB/s of output, over the blocks kept packed
  std::size_t packed = 0;  // bytes of block data: packed length, or n for a stored block
  std::size_t input = 0;
};

void PrintRow(const Row& r) {
  std::printf("%-22s %10.1f %10.1f %12zu %7.2f%%\n", r.name.c_str(), r.encode, r.decode, r.packed,
              100.0 * r.packed / r.input);
}

// Level 8 never packs a block (its literals take more than n bytes): the encoder answers at once.
void PrintStoredRow(const Row& r) {
  std::printf("%-22s %10s %10s %12zu %7.2f%%  (never packed: every block stored)\n", r.name.c_str(),
              "-", "-", r.packed, 100.0 * r.packed / r.input);
}

// A block codec as seen by the benchmark: encode returns the packed length (n: not packed).
struct Codec {
  std::string name;
  std::size_t descriptor;  // D of the packed-or-stored rule
  std::function<std::size_t(const Block&, std::uint8_t*)> encode;
  std::function<bool(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t)> decode;
};

Row Measure(const Codec& codec, const std::vector<Block>& blocks, std::size_t total) {
  std::vector<Bytes> packed(blocks.size(), Bytes(kBlock * 2 + 1024));
  std::vector<std::size_t> lengths(blocks.size());
  Row row;
  row.name = codec.name;
  row.input = total;
  const double encodeSeconds = BestSeconds([&] {
    for (std::size_t i = 0; i < blocks.size(); ++i) lengths[i] = codec.encode(blocks[i], packed[i].data());
  });
  row.encode = MBs(total, encodeSeconds);
  std::size_t decodedBytes = 0;
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t n = blocks[i].size;
    if (codec.descriptor + lengths[i] + 2 < n) {
      row.packed += lengths[i];
      kept.push_back(i);
      decodedBytes += n;
    } else {
      row.packed += n;
    }
  }
  Bytes out(kBlock);
  for (std::size_t i : kept) {
    if (!codec.decode(packed[i].data(), lengths[i], out.data(), blocks[i].size) ||
        std::memcmp(out.data(), blocks[i].data, blocks[i].size) != 0) {
      std::fprintf(stderr, "%s: block %zu does not decode back\n", codec.name.c_str(), i);
      std::exit(1);
    }
  }
  if (!kept.empty()) {
    const double decodeSeconds = BestSeconds([&] {
      for (std::size_t i : kept) codec.decode(packed[i].data(), lengths[i], out.data(), blocks[i].size);
    });
    row.decode = MBs(decodedBytes, decodeSeconds);
  }
  return row;
}

Codec LzCodec(std::uint8_t level) {
  return {"LZ level " + std::to_string(level), 8,
          [level](const Block& b, std::uint8_t* out) -> std::size_t {
            return zelt::LzEncodeBlock(level, b.data, out, static_cast<std::uint16_t>(b.size), memory);
          },
          [level](const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
            return zelt::LzDecodeBlock(level, in, length, out, static_cast<std::uint16_t>(n));
          }};
}

Codec RleCodec() {
  return {"RLE", 6,
          [](const Block& b, std::uint8_t* out) -> std::size_t {
            return zelt::RleEncodeBlock(b.data, out, static_cast<std::uint16_t>(b.size));
          },
          [](const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
            return zelt::RleDecodeBlock(in, length, out, static_cast<std::uint16_t>(n));
          }};
}

// zlib on the same blocks, each a stream of its own; the streams are reset, not rebuilt, per
// block, and raw deflate is used, so only the compression itself is timed.
struct Zlib {
  z_stream deflater{};
  z_stream inflater{};
  explicit Zlib(int level) {
    deflateInit2(&deflater, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    inflateInit2(&inflater, -15);
  }
  ~Zlib() {
    deflateEnd(&deflater);
    inflateEnd(&inflater);
  }
  std::size_t Encode(const Block& b, std::uint8_t* out) {
    deflateReset(&deflater);
    deflater.next_in = const_cast<Bytef*>(b.data);
    deflater.avail_in = static_cast<uInt>(b.size);
    deflater.next_out = out;
    deflater.avail_out = static_cast<uInt>(kBlock * 2);
    deflate(&deflater, Z_FINISH);
    return deflater.total_out;
  }
  bool Decode(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
    inflateReset(&inflater);
    inflater.next_in = const_cast<Bytef*>(in);
    inflater.avail_in = static_cast<uInt>(length);
    inflater.next_out = out;
    inflater.avail_out = static_cast<uInt>(n);
    return inflate(&inflater, Z_FINISH) == Z_STREAM_END;
  }
};

Codec ZlibCodec(int level, Zlib& z) {
  return {"zlib level " + std::to_string(level), 0,
          [&z](const Block& b, std::uint8_t* out) { return z.Encode(b, out); },
          [&z](const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
            return z.Decode(in, length, out, n);
          }};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-file\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const Bytes corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (corpus.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<Block> blocks;
  for (std::size_t at = 0; at < corpus.size(); at += kBlock) {
    blocks.push_back({corpus.data() + at, std::min(kBlock, corpus.size() - at)});
  }
  std::printf("corpus %s: %zu bytes, %zu blocks of %zu bytes\n\n", argv[1], corpus.size(),
              blocks.size(), kBlock);
  std::printf("%-22s %10s %10s %12s %8s\n", "codec", "enc MB/s", "dec MB/s", "packed", "size");

  std::vector<Row> lz;
  for (std::uint8_t level = 0; level <= 8; ++level) {
    lz.push_back(Measure(LzCodec(level), blocks, corpus.size()));
    if (level == 8) {
      PrintStoredRow(lz.back());
    } else {
      PrintRow(lz.back());
    }
  }
  const Row rle = Measure(RleCodec(), blocks, corpus.size());
  PrintRow(rle);
  Zlib z1(1);
  Zlib z6(6);
  const Row zlib1 = Measure(ZlibCodec(1, z1), blocks, corpus.size());
  PrintRow(zlib1);
  const Row zlib6 = Measure(ZlibCodec(6, z6), blocks, corpus.size());
  PrintRow(zlib6);

  // The plain scan on an evenly spread sample of blocks, fewer at the slower levels; the
  // encoder runs on the same sample and must give the same bytes.
  std::printf("\n%-10s %8s %14s %14s %9s %s\n", "reference", "blocks", "plain MB/s", "encoder MB/s",
              "speedup", "output");
  std::vector<double> speedup(8);
  for (std::uint8_t level = 0; level <= 7; ++level) {
    static const std::size_t kSample[8] = {384, 192, 96, 48, 32, 24, 16, 16};
    const std::size_t count = std::min(kSample[level], blocks.size());
    std::vector<Block> sample;
    for (std::size_t i = 0; i < count; ++i) sample.push_back(blocks[i * blocks.size() / count]);
    std::size_t bytes = 0;
    for (const auto& b : sample) bytes += b.size;
    std::vector<Bytes> plain(sample.size());
    const double t0 = Now();
    for (std::size_t i = 0; i < sample.size(); ++i) {
      plain[i] = zelt::oracle::LzEncodePlain(level, sample[i].data, sample[i].size);
    }
    const double plainSeconds = Now() - t0;
    Bytes out(zelt::LzFullBound(kBlock));
    bool same = true;
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const std::size_t length = zelt::LzEncodeFull(level, sample[i].data, out.data(),
                                                    static_cast<std::uint16_t>(sample[i].size),
                                                    memory);
      same = same && length == plain[i].size() &&
             std::memcmp(out.data(), plain[i].data(), length) == 0;
    }
    const double fastSeconds = BestSeconds([&] {
      for (const auto& b : sample) {
        zelt::LzEncodeBlock(level, b.data, out.data(), static_cast<std::uint16_t>(b.size),
                            memory);
      }
    });
    speedup[level] = plainSeconds / fastSeconds;
    std::printf("LZ level %d %8zu %14.2f %14.1f %8.0fx %s\n", level, sample.size(),
                MBs(bytes, plainSeconds), MBs(bytes, fastSeconds), speedup[level],
                same ? "identical" : "DIFFERENT");
    if (!same) return 1;
  }

  std::printf("\ngoals (ratios within this run):\n");
  auto goal = [](const char* what, double value, double target) {
    std::printf("  %-46s %8.2f (goal >= %.2f) %s\n", what, value, target,
                value >= target ? "met" : "NOT MET");
  };
  goal("LZ0 encode / zlib1 encode", lz[0].encode / zlib1.encode, 2.0);
  goal("LZ7 encode / zlib6 encode", lz[7].encode / zlib6.encode, 1.0);
  goal("LZ7 encode / plain scan (same sample)", speedup[7], 50.0);
  double slowestDecode = 1e30;
  for (int level = 0; level <= 7; ++level) slowestDecode = std::min(slowestDecode, lz[level].decode);
  goal("slowest LZ decode (levels 0-7) / zlib1 inflate", slowestDecode / zlib1.decode, 2.0);
  goal("slowest LZ decode (levels 0-7) / zlib6 inflate", slowestDecode / zlib6.decode, 2.0);
  goal("RLE encode GB/s", rle.encode / 1000, 1.0);
  goal("RLE decode GB/s", rle.decode / 1000, 1.0);
  return 0;
}
