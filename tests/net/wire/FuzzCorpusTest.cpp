#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "net/wire/MessageCodec.h"
#include "tests/net/wire/SampleMessages.h"

namespace ta::net {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(TA_SOURCE_DIR) / "tests/net/fuzz/corpus";

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fuzzer's seeds are the sample messages, one file each. They are committed, so this
// keeps them in step with the framing; TA_WRITE_NET_FUZZ_CORPUS=1 rewrites them after a change.
TEST(FuzzCorpus, SeedsAreTheCurrentEncodingOfTheSamples) {
    const bool write = std::getenv("TA_WRITE_NET_FUZZ_CORPUS") != nullptr;
    for (const auto& [name, message] : test::SampleMessages()) {
        SCOPED_TRACE(name);
        ByteWriter w;
        ASSERT_TRUE(EncodeMessage(message, w));
        const fs::path file = kCorpus / (name + ".bin");
        if (write) {
            fs::create_directories(kCorpus);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(w.Bytes().data()),
                       static_cast<std::streamsize>(w.Size()));
        }
        const auto seed = ReadFile(file);
        EXPECT_TRUE(std::equal(seed.begin(), seed.end(), w.Bytes().begin(), w.Bytes().end()))
            << file << " is stale: rerun with TA_WRITE_NET_FUZZ_CORPUS=1";
    }
}

}  // namespace
}  // namespace ta::net
