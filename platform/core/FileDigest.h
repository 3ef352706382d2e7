#pragma once
// What tells one content of a file from another: a digest of its bytes, made
// as they are read or written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Files whose digests differ hold different bytes; two contents that differ
// share a digest with a chance of one in 2^64. A digest is compared only
// within one run of the program (it is never stored).
struct TFileDigest {
    std::uint64_t value = 0;
    bool operator==(const TFileDigest &) const = default;
};

// The digest of bytes given in pieces, which may be cut anywhere: the bytes
// are taken in blocks of 64 KiB, each hashed and mixed into the whole.
class TDigestBuilder {
public:
    void Add(std::string_view bytes);
    // The digest of the bytes added since the start or the last Reset.
    TFileDigest Result() const;
    void Reset();

private:
    static constexpr size_t kBlock = size_t{1} << 16;
    void AddBlock(std::string_view block);
    std::uint64_t state_ = 0;
    std::uint64_t length_ = 0;
    std::string pending_;  // the start of a block not yet whole
};

// The digest of the bytes given at once.
TFileDigest DigestOf(std::string_view bytes);
// The digest of the file's bytes as they are now (read in pieces, never held
// whole); none when the file cannot be read.
std::optional<TFileDigest> FileDigestOf(const std::string &path);
