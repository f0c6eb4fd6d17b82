/*
 * Checks against the running Windows that a user locale is found and decides the language when
 * none is given, while a given language wins.
 */
#include "platform/user_language.h"
#include "translation/language.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(UserLanguage, IsTheUsersInterfaceLanguageOnWindows)
{
    const auto locale = userInterfaceLanguage();
    ASSERT_TRUE(locale);
    // A locale name such as "en-US".
    EXPECT_GE(locale->size(), 2u) << *locale;
    // An underscore would be the POSIX form, "en_US".
    EXPECT_EQ(locale->find('_'), std::string::npos) << *locale;
    EXPECT_EQ(commandLineLanguage(std::nullopt), localeLanguage(*locale));
    EXPECT_EQ(commandLineLanguage(Language()), Language());
}

} // namespace
} // namespace quorvane
