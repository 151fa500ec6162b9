// A plain driver for the fuzz target where libFuzzer is not at hand (g++):
// runs LLVMFuzzerTestOneInput over every seed, then over random mutations
// of the seeds for a few seconds. A failed check or a crash leaves the input
// that caused it in a file (crash-input, in the folder -artifact_prefix=
// names) and ends the program with the signal, so that the test fails.
//
//   fuzz_text [-seconds=N] [-seed=N] [-artifact_prefix=DIR/] SEED_FILE_OR_FOLDER...
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the signal handler to write out.
const Bytes *current = nullptr;
std::string crashPath = "crash-input";

void writeCurrentInput(int signal)
{
    if (current) {
        const int fd = ::open(crashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            size_t done = 0;
            while (done < current->size()) {
                const ssize_t n = ::write(fd, current->data() + done, current->size() - done);
                if (n <= 0)
                    break;
                done += size_t(n);
            }
            ::close(fd);
        }
        static const char note[] = "fuzz_text: the failing input is in the crash file\n";
        (void)!::write(2, note, sizeof note - 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool readFile(const std::string &path, Bytes &bytes)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// The seed files: a file itself, a folder's files (not its sub-folders).
void addSeeds(const std::string &path, std::vector<Bytes> &seeds)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "fuzz_text: no seed file or folder %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<std::string> files;
    if (S_ISDIR(st.st_mode)) {
        if (DIR *dir = ::opendir(path.c_str())) {
            while (const dirent *entry = ::readdir(dir)) {
                const std::string file = path + "/" + entry->d_name;
                struct stat fileStat;
                if (::stat(file.c_str(), &fileStat) == 0 && S_ISREG(fileStat.st_mode))
                    files.push_back(file);
            }
            ::closedir(dir);
        }
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    for (const std::string &file : files) {
        Bytes bytes;
        if (readFile(file, bytes))
            seeds.push_back(std::move(bytes));
    }
}

// Pieces that mean something to the transforms: comment markers, braces,
// escapes, line breaks, compiler locations, characters the text widget
// treats apart.
const std::vector<std::string> &tokens()
{
    static const std::vector<std::string> all = {
        "//", "/*", "*/", "#", "--", "<!--", "-->", "--[[", "]]", "{", "}", "(", ")", "\"", "'", "R\"x(", ")x\"",
        "\n", "\r\n", "\r", "\t", "    ", "\x1b[", "\x1b[1;31m", "\x1b[0m", "\x1b]0;t\x07", "a.cpp:3:5: error: ",
        "x.java:2: error: ", "  File \"x.py\", line 4", "In file included from a.h:1:", "<p>", "</a>", "<br>",
        "\xc2\xa0", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xef\xb7\x90", "\xef\xbb\xbf", "\xff\xfe", "\xed\xa0\x80",
        "%1", "%2", "\\", "```", "# ", "* ", "'''", "\"\"\"",
    };
    return all;
}

Bytes mutate(const std::vector<Bytes> &seeds, std::mt19937_64 &random)
{
    auto below = [&random](size_t n) { return n ? size_t(random() % n) : 0; };
    Bytes input;
    if (seeds.empty() || below(16) == 0) {
        input.resize(below(256));
        for (uint8_t &b : input)
            b = uint8_t(random());
    } else {
        input = seeds[below(seeds.size())];
    }
    const size_t steps = 1 + below(8);
    for (size_t i = 0; i < steps; ++i) {
        const size_t at = below(input.size() + 1);
        switch (below(7)) {
        case 0: // a bit flipped
            if (!input.empty())
                input[below(input.size())] ^= uint8_t(1u << below(8));
            break;
        case 1: // a byte changed
            if (!input.empty())
                input[below(input.size())] = uint8_t(random());
            break;
        case 2: // a byte put in
            input.insert(input.begin() + at, uint8_t(random()));
            break;
        case 3: { // a stretch taken out
            const size_t n = std::min(input.size() - at, 1 + below(16));
            input.erase(input.begin() + at, input.begin() + at + n);
            break;
        }
        case 4: { // a stretch repeated
            const size_t n = std::min(input.size() - at, 1 + below(32));
            const Bytes piece(input.begin() + at, input.begin() + at + n);
            input.insert(input.begin() + at, piece.begin(), piece.end());
            break;
        }
        case 5: { // a token put in
            const std::string &token = tokens()[below(tokens().size())];
            input.insert(input.begin() + at, token.begin(), token.end());
            break;
        }
        default: // a piece of another seed
            if (!seeds.empty()) {
                const Bytes &other = seeds[below(seeds.size())];
                const size_t from = below(other.size());
                const size_t n = std::min(other.size() - from, 1 + below(64));
                input.insert(input.begin() + at, other.begin() + from, other.begin() + from + n);
            }
            break;
        }
    }
    // The first byte picks the transform: any of them.
    if (!input.empty() && below(4) == 0)
        input[0] = uint8_t(random());
    if (input.size() > 8192)
        input.resize(8192);
    return input;
}

void run(const Bytes &input)
{
    current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    current = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 5;
    uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "-seconds=", 9) == 0)
            seconds = std::atof(arg + 9);
        else if (std::strncmp(arg, "-seed=", 6) == 0)
            seed = std::strtoull(arg + 6, nullptr, 10);
        else if (std::strncmp(arg, "-artifact_prefix=", 17) == 0)
            crashPath = std::string(arg + 17) + "crash-input";
        else if (arg[0] == '-')
            std::fprintf(stderr, "fuzz_text: %s is not an option of this driver; ignored\n", arg);
        else
            paths.push_back(arg);
    }
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(s, writeCurrentInput);

    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<Bytes> seeds;
    for (const std::string &path : paths)
        addSeeds(path, seeds);
    for (const Bytes &input : seeds)
        run(input);

    std::fprintf(stderr, "fuzz_text: random inputs of -seed=%llu for %g s\n", static_cast<unsigned long long>(seed),
                 seconds);
    std::mt19937_64 random(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    unsigned long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        run(mutate(seeds, random));
        ++runs;
    }
    std::printf("fuzz_text: %zu seeds and %lu random inputs (-seed=%llu), every check held\n", seeds.size(), runs,
                static_cast<unsigned long long>(seed));
    return 0;
}
