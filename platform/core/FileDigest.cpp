#include "platform/core/FileDigest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Spreads every bit of a word over all of them (the finaliser of SplitMix64),
// so that the order of the blocks counts.
std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// The library's hash of a block: a 64-bit multiply-and-rotate hash that
// takes eight bytes at a time, several gigabytes a second.
std::uint64_t BlockHash(std::string_view block) { return std::hash<std::string_view>{}(block); }

} // namespace

void TDigestBuilder::AddBlock(std::string_view block) { state_ = Mix(state_ ^ BlockHash(block)); }

void TDigestBuilder::Add(std::string_view bytes)
{
    length_ += bytes.size();
    if (!pending_.empty()) {
        const size_t taken = std::min(kBlock - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (pending_.size() < kBlock)
            return;
        AddBlock(pending_);
        pending_.clear();
    }
    // Whole blocks straight from the piece.
    for (; bytes.size() >= kBlock; bytes.remove_prefix(kBlock))
        AddBlock(bytes.substr(0, kBlock));
    pending_.assign(bytes);
}

TFileDigest TDigestBuilder::Result() const
{
    std::uint64_t state = state_;
    if (!pending_.empty())
        state = Mix(state ^ BlockHash(pending_));
    return TFileDigest{Mix(state ^ length_)};
}

void TDigestBuilder::Reset()
{
    state_ = 0;
    length_ = 0;
    pending_.clear();
}

TFileDigest DigestOf(std::string_view bytes)
{
    TDigestBuilder builder;
    builder.Add(bytes);
    return builder.Result();
}

std::optional<TFileDigest> FileDigestOf(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    TDigestBuilder builder;
    std::vector<char> buffer(size_t{1} << 20);
    bool whole = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        builder.Add(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    ::close(fd);
    if (!whole)
        return std::nullopt;
    return builder.Result();
}
