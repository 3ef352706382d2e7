#pragma once
// Captions with an access key: "&x" marks x as the key (the caption shows it
// underlined, Alt and x choose the control), "&&" is one "&", and an "&" at
// the very end is dropped. Only the first mark names the key. The key is a
// whole character, which need not be ASCII ("&表示").
#include <cstddef>
#include <string>
#include <string_view>

struct TAccessKeyCaption {
    std::string Text;                      // the caption as it reads
    std::size_t KeyAt = std::string::npos; // where the key's character starts in Text
    char32_t Key = 0;                      // the key's character as written; 0 when none
};

TAccessKeyCaption ReadAccessKeyCaption(std::string_view caption);
// The caption as it reads.
std::string StripAccelerators(std::string_view caption);
// The access key's character as written; 0 when the caption has none.
char32_t AccessKeyOf(std::string_view caption);
