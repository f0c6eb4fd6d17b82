#pragma once

#include "translation/translation.h"

namespace quorvane::test {

// Speaks a language for one test, or a part of one, and Chinese again after it.
class SpokenLanguage
{
public:
    explicit SpokenLanguage(Language language) { setTextLanguage(language); }
    ~SpokenLanguage() { setTextLanguage(Language()); }
    SpokenLanguage(const SpokenLanguage &) = delete;
    SpokenLanguage &operator=(const SpokenLanguage &) = delete;
};

} // namespace quorvane::test
