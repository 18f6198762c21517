// Runs a fuzz target without libFuzzer, as an ordinary test: every seed input, then a fixed
// number of inputs mutated from the seeds by a generator with a fixed seed, so each run
// tries the same inputs. When one of them crashes, the input is printed in hex.
//
//   <target> [--runs N] [--write-corpus DIR] SEED_FILE_OR_DIR...
//
// Seed files: NAME.hex holds hex byte pairs (blanks ignored, '#' comments to the end of a
// line); NAME.txt holds the bytes as they are, without a final line break.
// --write-corpus writes the seeds as binary files into DIR for libFuzzer and runs nothing.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/hex_text.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define MC_FUZZ_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MC_FUZZ_SANITIZED 1
#endif
#if defined(MC_FUZZ_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Seed {
    std::string name;
    Bytes bytes;
};

constexpr std::size_t kMaxInput = 4096;
constexpr int kDefaultRuns = 2000;
constexpr std::uint32_t kGeneratorSeed = 20240611;

// What is running, ready to be written from a signal handler. Never destroyed: the leak
// check at exit runs after the globals are gone, and its death callback reads this.
std::string& Running() {
    static std::string* const running = new std::string;
    return *running;
}

void SayWhatRan() {
    const std::string& running = Running();
    if (!running.empty()) {
        const ssize_t ignored = ::write(STDERR_FILENO, running.data(), running.size());
        (void)ignored;
    }
}

void OnFatalSignal(int sig) {
    SayWhatRan();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void WatchForCrashes() {
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, OnFatalSignal);
#if defined(MC_FUZZ_SANITIZED)
    __sanitizer_set_death_callback(SayWhatRan);
#endif
}

void Run(const std::string& what, const Bytes& input) {
    Running() = "\n*** crashed on " + what + " (" + std::to_string(input.size()) + " bytes):\n" +
               mc::test::HexText(input, 32) + "\n";
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

// --- seeds ---------------------------------------------------------------------------------

bool LoadSeed(const fs::path& path, std::vector<Seed>& seeds) {
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    Seed seed{path.filename().string(), {}};
    if (path.extension() == ".hex") {
        std::optional<Bytes> bytes = mc::test::ParseHexText(text);
        if (!bytes) {
            std::fprintf(stderr, "%s: not hex byte pairs\n", path.c_str());
            return false;
        }
        seed.bytes = std::move(*bytes);
    } else if (path.extension() == ".txt") {
        seed.bytes.assign(text.begin(), text.end());
        if (!seed.bytes.empty() && seed.bytes.back() == '\n') seed.bytes.pop_back();
    } else {
        return true;  // not a seed
    }
    seeds.push_back(std::move(seed));
    return true;
}

bool LoadSeeds(const fs::path& where, std::vector<Seed>& seeds) {
    std::error_code error;
    if (!fs::is_directory(where, error)) return LoadSeed(where, seeds);
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(where, error))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the order of a directory listing is not fixed
    return std::all_of(files.begin(), files.end(),
                       [&](const fs::path& f) { return LoadSeed(f, seeds); });
}

bool WriteCorpus(const fs::path& dir, const std::vector<Seed>& seeds) {
    std::error_code error;
    fs::create_directories(dir, error);
    for (const Seed& seed : seeds) {
        std::ofstream file(dir / seed.name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(seed.bytes.data()),
                   static_cast<std::streamsize>(seed.bytes.size()));
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", (dir / seed.name).c_str());
            return false;
        }
    }
    return true;
}

// --- mutation ------------------------------------------------------------------------------

// Bytes that mean something to the parsers: frame start, the search request, separators,
// and the edges of signed and unsigned bytes.
constexpr std::uint8_t kTelling[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xA5, 0x5B,
                                     0x61, 0x77, 0x88, ' ',  '=',  '\n', ':'};

class Mutator {
public:
    explicit Mutator(const std::vector<Seed>& seeds) : seeds_(seeds) {}

    Bytes Next() {
        Bytes data = seeds_.empty() ? Bytes{} : seeds_[Below(seeds_.size())].bytes;
        const std::size_t steps = 1 + Below(4);
        for (std::size_t i = 0; i < steps; ++i) Step(data);
        if (data.size() > kMaxInput) data.resize(kMaxInput);
        return data;
    }

private:
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }
    std::uint8_t AnyByte() { return static_cast<std::uint8_t>(rng_()); }

    void Step(Bytes& data) {
        const std::size_t at = Below(data.size());
        switch (Below(9)) {
            case 0:
                if (!data.empty()) data[at] ^= static_cast<std::uint8_t>(1u << Below(8));
                break;
            case 1:
                if (!data.empty()) data[at] = AnyByte();
                break;
            case 2:
                if (!data.empty()) data[at] = kTelling[Below(std::size(kTelling))];
                break;
            case 3:
                if (!data.empty()) data[at] = static_cast<std::uint8_t>(data[at] + Below(7) - 3);
                break;
            case 4: {
                // One draw per statement: the order of arguments differs between compilers.
                const std::size_t where = Below(data.size() + 1);
                const std::size_t count = 1 + Below(4);
                data.insert(data.begin() + static_cast<std::ptrdiff_t>(where), count, AnyByte());
                break;
            }
            case 5:
                if (!data.empty())
                    Erase(data, at, 1 + Below(std::min<std::size_t>(data.size() - at, 16)));
                break;
            case 6:
                Repeat(data, at);
                break;
            case 7:
                Splice(data);
                break;
            default:
                data.resize(Below(data.size() + 1));
                break;
        }
    }

    static void Erase(Bytes& data, std::size_t at, std::size_t count) {
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + count));
    }

    // A run of the input once more, where it is or elsewhere: repeated frames and chunks.
    void Repeat(Bytes& data, std::size_t at) {
        if (data.empty()) return;
        const std::size_t count = 1 + Below(std::min<std::size_t>(data.size() - at, 64));
        const Bytes run(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + count));
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(Below(data.size() + 1)), run.begin(),
                    run.end());
    }

    // The front of this input joined to the back of another seed.
    void Splice(Bytes& data) {
        if (seeds_.empty()) return;
        const Bytes& other = seeds_[Below(seeds_.size())].bytes;
        data.resize(Below(data.size() + 1));
        data.insert(data.end(),
                    other.begin() + static_cast<std::ptrdiff_t>(Below(other.size() + 1)),
                    other.end());
    }

    const std::vector<Seed>& seeds_;
    std::mt19937 rng_{kGeneratorSeed};
};

}  // namespace

int main(int argc, char** argv) {
    int runs = kDefaultRuns;
    std::string corpusDir;
    std::vector<Seed> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--write-corpus" && i + 1 < argc) {
            corpusDir = argv[++i];
        } else if (!LoadSeeds(arg, seeds)) {
            return 2;
        }
    }
    if (!corpusDir.empty()) return WriteCorpus(corpusDir, seeds) ? 0 : 1;

    WatchForCrashes();
    for (const Seed& seed : seeds) Run("seed " + seed.name, seed.bytes);
    Mutator mutator(seeds);
    for (int i = 0; i < runs; ++i) Run("mutant " + std::to_string(i), mutator.Next());
    Running().clear();  // a leak found at exit belongs to no one input
    std::printf("%zu seeds and %d mutants ran\n", seeds.size(), runs);
    return 0;
}
