// Benchmark of the block codecs on corpus files, each cut into 16 384-byte blocks: encode speed at
// every LZ level, decode speed and packed size, beside the plain-scan reference encoder (on a
// sample of the blocks) and zlib levels 1 and 6, zstd level 1 and lz4 working on the same blocks.
//
// Usage: zelt_codec_bench [-r rounds] corpus-file...   (bench/make_corpus.sh builds one)
#include <lz4.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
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

// A codec's figures of one round: the seconds to encode every block and to decode the blocks
// that stay packed.
struct Timing {
  double encode = 0;
  double decode = 0;
};

double MBs(std::size_t bytes, double seconds) { return bytes / seconds / 1e6; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

struct Row {
  std::string name;
  double encode = 0;       // MB/s of input, median of the rounds
  double decode = 0;       // MB/s of output, over the blocks kept packed
  std::size_t packed = 0;  // bytes of block data: packed length, or n for a stored block
  std::size_t input = 0;
  std::vector<Timing> rounds;
  std::size_t decodedBytes = 0;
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

// One codec's state across the rounds: its packed blocks, and which of them stay packed.
struct Run {
  explicit Run(Codec c) : codec(std::move(c)) {}
  Codec codec;
  Row row;
  std::vector<Bytes> packed;
  std::vector<std::size_t> lengths;
  std::vector<std::size_t> kept;
};

// Encodes every block, checks that the kept ones decode back, and counts the packed size.
void Prepare(Run& run, const std::vector<Block>& blocks, std::size_t total) {
  run.packed.assign(blocks.size(), Bytes(kBlock * 2 + 1024));
  run.lengths.assign(blocks.size(), 0);
  run.row.name = run.codec.name;
  run.row.input = total;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    run.lengths[i] = run.codec.encode(blocks[i], run.packed[i].data());
    const std::size_t n = blocks[i].size;
    if (run.codec.descriptor + run.lengths[i] + 2 < n) {
      run.row.packed += run.lengths[i];
      run.kept.push_back(i);
      run.row.decodedBytes += n;
    } else {
      run.row.packed += n;
    }
  }
  Bytes out(kBlock);
  for (std::size_t i : run.kept) {
    if (!run.codec.decode(run.packed[i].data(), run.lengths[i], out.data(), blocks[i].size) ||
        std::memcmp(out.data(), blocks[i].data, blocks[i].size) != 0) {
      std::fprintf(stderr, "%s: block %zu does not decode back\n", run.codec.name.c_str(), i);
      std::exit(1);
    }
  }
}

// One round of one codec: all blocks encoded, the kept ones decoded.
void TimeRound(Run& run, const std::vector<Block>& blocks) {
  Timing t;
  double t0 = Now();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    run.lengths[i] = run.codec.encode(blocks[i], run.packed[i].data());
  }
  t.encode = Now() - t0;
  Bytes out(kBlock);
  t0 = Now();
  for (std::size_t i : run.kept) {
    run.codec.decode(run.packed[i].data(), run.lengths[i], out.data(), blocks[i].size);
  }
  t.decode = Now() - t0;
  run.row.rounds.push_back(t);
}

void Summarize(Row& row, std::size_t total) {
  std::vector<double> e, d;
  for (const Timing& t : row.rounds) {
    e.push_back(t.encode);
    d.push_back(t.decode);
  }
  row.encode = MBs(total, Median(e));
  row.decode = row.decodedBytes ? MBs(row.decodedBytes, Median(d)) : 0;
}

// The median over the rounds of a ratio of speeds of two rows (a / b), each round's pair taken
// from the same round, so that load from elsewhere falls on both.
double RatioOf(const Row& a, const Row& b, bool decode) {
  std::vector<double> r;
  for (std::size_t i = 0; i < a.rounds.size(); ++i) {
    const double ta = decode ? a.rounds[i].decode / a.decodedBytes : a.rounds[i].encode / a.input;
    const double tb = decode ? b.rounds[i].decode / b.decodedBytes : b.rounds[i].encode / b.input;
    r.push_back(tb / ta);
  }
  return Median(r);
}

Codec LzCodec(std::uint8_t level) {
  return {"LZ level " + std::to_string(level), 8,
          [level](const Block& b, std::uint8_t* out) -> std::size_t {
            return zelt::LzEncodeBlock(level, b.data, out, static_cast<std::uint16_t>(b.size),
                                       memory);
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

// zstd on the same blocks, one frame per block from a context made once, so that only the
// compression itself is timed.
struct Zstd {
  ZSTD_CCtx* compressor = ZSTD_createCCtx();
  ZSTD_DCtx* decompressor = ZSTD_createDCtx();
  int level;
  explicit Zstd(int level) : level(level) {}
  ~Zstd() {
    ZSTD_freeCCtx(compressor);
    ZSTD_freeDCtx(decompressor);
  }
  std::size_t Encode(const Block& b, std::uint8_t* out) {
    return ZSTD_compressCCtx(compressor, out, kBlock * 2, b.data, b.size, level);
  }
  bool Decode(const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
    return ZSTD_decompressDCtx(decompressor, out, n, in, length) == n;
  }
};

Codec ZstdCodec(Zstd& z) {
  return {"zstd level " + std::to_string(z.level), 0,
          [&z](const Block& b, std::uint8_t* out) { return z.Encode(b, out); },
          [&z](const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
            return z.Decode(in, length, out, n);
          }};
}

// lz4's default (acceleration 1) with its state made once.
struct Lz4 {
  std::vector<char> state = std::vector<char>(LZ4_sizeofState());
  std::size_t Encode(const Block& b, std::uint8_t* out) {
    return LZ4_compress_fast_extState(state.data(), reinterpret_cast<const char*>(b.data),
                                      reinterpret_cast<char*>(out), static_cast<int>(b.size),
                                      static_cast<int>(kBlock * 2), 1);
  }
};

Codec Lz4Codec(Lz4& z) {
  return {"lz4 default", 0, [&z](const Block& b, std::uint8_t* out) { return z.Encode(b, out); },
          [](const std::uint8_t* in, std::size_t length, std::uint8_t* out, std::size_t n) {
            return LZ4_decompress_safe(reinterpret_cast<const char*>(in),
                                       reinterpret_cast<char*>(out), static_cast<int>(length),
                                       static_cast<int>(n)) == static_cast<int>(n);
          }};
}

// Best time of several runs, for the encoder beside the reference on the reference's sample.
double BestSeconds(const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now();
    run();
    best = std::min(best, Now() - t0);
  }
  return best;
}

// The plain scan on an evenly spread sample of blocks, fewer at the slower levels; the encoder
// runs on the same sample and must give the same bytes. Returns the speed-up at level 7, or 0
// when an output differs.
double CompareWithReference(const std::vector<Block>& blocks) {
  std::printf("\n%-10s %8s %14s %14s %9s %s\n", "reference", "blocks", "plain MB/s", "encoder MB/s",
              "speedup", "output");
  double speedup = 0;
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
      const std::size_t length = zelt::LzEncodeFull(
          level, sample[i].data, out.data(), static_cast<std::uint16_t>(sample[i].size), memory);
      same = same && length == plain[i].size() &&
             std::memcmp(out.data(), plain[i].data(), length) == 0;
    }
    const double fastSeconds = BestSeconds([&] {
      for (const auto& b : sample) {
        zelt::LzEncodeBlock(level, b.data, out.data(), static_cast<std::uint16_t>(b.size), memory);
      }
    });
    speedup = plainSeconds / fastSeconds;
    std::printf("LZ level %d %8zu %14.2f %14.1f %8.0fx %s\n", level, sample.size(),
                MBs(bytes, plainSeconds), MBs(bytes, fastSeconds), speedup,
                same ? "identical" : "DIFFERENT");
    if (!same) return 0;
  }
  return speedup;
}

int BenchCorpus(const char* name, int rounds) {
  std::ifstream file(name, std::ios::binary);
  const Bytes corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (corpus.empty()) {
    std::fprintf(stderr, "cannot read %s\n", name);
    return 2;
  }
  std::vector<Block> blocks;
  for (std::size_t at = 0; at < corpus.size(); at += kBlock) {
    blocks.push_back({corpus.data() + at, std::min(kBlock, corpus.size() - at)});
  }
  std::printf("corpus %s: %zu bytes, %zu blocks of %zu bytes, %d rounds\n\n", name, corpus.size(),
              blocks.size(), kBlock, rounds);

  Zlib z1(1);
  Zlib z6(6);
  Zstd zstd1(1);
  Lz4 lz4;
  std::vector<Run> runs;
  for (std::uint8_t level = 0; level <= 8; ++level) runs.emplace_back(LzCodec(level));
  runs.emplace_back(RleCodec());
  runs.emplace_back(ZlibCodec(1, z1));
  runs.emplace_back(ZlibCodec(6, z6));
  runs.emplace_back(ZstdCodec(zstd1));
  runs.emplace_back(Lz4Codec(lz4));
  for (Run& run : runs) Prepare(run, blocks, corpus.size());
  // Every round times each codec once, so that load from elsewhere falls on all of them alike.
  for (int round = 0; round < rounds; ++round) {
    for (Run& run : runs) TimeRound(run, blocks);
  }
  std::printf("%-22s %10s %10s %12s %8s\n", "codec", "enc MB/s", "dec MB/s", "packed", "size");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Summarize(runs[i].row, corpus.size());
    if (i == 8) {
      PrintStoredRow(runs[i].row);
    } else {
      PrintRow(runs[i].row);
    }
  }
  const auto lz = [&](int level) -> const Row& { return runs[level].row; };
  const Row& rle = runs[9].row;
  const Row& zlib1 = runs[10].row;
  const Row& zlib6 = runs[11].row;
  const Row& zstd = runs[12].row;
  const Row& lz4Row = runs[13].row;

  const double speedup7 = CompareWithReference(blocks);
  if (speedup7 == 0) return 1;

  std::printf("\ngoals (medians of the ratios of each round):\n");
  auto goal = [](const std::string& what, double value, double target) {
    std::printf("  %-50s %8.2f (goal >= %.2f) %s\n", what.c_str(), value, target,
                value >= target ? "met" : "NOT MET");
  };
  goal("LZ0 encode / zstd1 encode", RatioOf(lz(0), zstd, false), 1.0);
  // Levels 1 and 2 are measured against their own figures of an earlier build (bench/README.md):
  // lz4's speed in the same run is the yardstick that carries over from one run to the next.
  std::printf("  %-50s %8.2f\n", "LZ1 encode / lz4 encode", RatioOf(lz(1), lz4Row, false));
  std::printf("  %-50s %8.2f\n", "LZ2 encode / lz4 encode", RatioOf(lz(2), lz4Row, false));
  double slowest = 1e30;
  int slowestLevel = 0;
  for (int level = 0; level <= 7; ++level) {
    const double r = RatioOf(lz(level), lz4Row, true);
    if (r < slowest) {
      slowest = r;
      slowestLevel = level;
    }
  }
  goal("slowest LZ decode (level " + std::to_string(slowestLevel) + ") / lz4 decode", slowest, 0.5);
  goal("LZ0 encode / zlib1 encode", RatioOf(lz(0), zlib1, false), 2.0);
  goal("LZ7 encode / zlib6 encode", RatioOf(lz(7), zlib6, false), 1.0);
  goal("LZ7 encode / plain scan (same sample)", speedup7, 50.0);
  double slowestZlib = 1e30;
  for (int level = 0; level <= 7; ++level) {
    slowestZlib = std::min(slowestZlib, RatioOf(lz(level), zlib6, true));
  }
  goal("slowest LZ decode (levels 0-7) / zlib6 inflate", slowestZlib, 2.0);
  goal("RLE encode GB/s", rle.encode / 1000, 1.0);
  goal("RLE decode GB/s", rle.decode / 1000, 1.0);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-r") == 0) {
    rounds = std::max(1, std::atoi(argv[2]));
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [-r rounds] corpus-file...\n", argv[0]);
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    if (const int status = BenchCorpus(argv[i], rounds)) return status;
  }
  return 0;
}
