/*
 * Copies a caption byte by byte into Text, dropping each lone "&" and keeping one "&" of each
 * "&&". It records the first marked character as Key, decoded from UTF-8, and its byte offset in
 * Text as KeyAt. The two wrappers each return one part.
 */
#include "platform/core/AccessKeys.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The character starting at `at` and its length in bytes; a damaged sequence
// is one byte standing for the replacement character.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t &length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80)
        return lead;
    // A lead byte of 0xE8 gives 3 bytes, and 0x7F >> 3 keeps its low four bits. A stray
    // continuation byte gives 0, which yields the replacement character.
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected == 0 || at + expected > text.size())
        return kReplacement;
    char32_t ch = lead & (0x7F >> expected);
    for (std::size_t i = 1; i < expected; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        ch = (ch << 6) | (next & 0x3F);
    }
    length = expected;
    return ch;
}

} // namespace

TAccessKeyCaption ReadAccessKeyCaption(std::string_view caption)
{
    TAccessKeyCaption read;
    read.Text.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            read.Text += caption[i];
            continue;
        }
        // A trailing "&" ends the loop without being copied.
        if (++i == caption.size())
            break;
        if (caption[i] != '&' && read.Key == 0) {
            std::size_t length = 1;
            read.Key = DecodeAt(caption, i, length);
            // The offset is taken before the byte goes in; the key's other bytes follow as plain
            // bytes.
            read.KeyAt = read.Text.size();
        }
        read.Text += caption[i];
    }
    return read;
}

std::string StripAccelerators(std::string_view caption) { return ReadAccessKeyCaption(caption).Text; }

char32_t AccessKeyOf(std::string_view caption) { return ReadAccessKeyCaption(caption).Key; }
