/*
 * Checks that Romanian letters survive in an exception's text and in its UTF-8 form, and that
 * Abort() raises something catchable as Exception, with a message.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

TEST(Exceptions, MessageSurvivesAsUtf8)
{
    const Exception e(QStringLiteral("Eroare: fisierul lipseste ăîș"));
    EXPECT_EQ(e.Message(), QStringLiteral("Eroare: fisierul lipseste ăîș"));
    EXPECT_STREQ(e.what(), "Eroare: fisierul lipseste ăîș");
}

TEST(Exceptions, AbortIsCatchableAsException)
{
    EXPECT_THROW(Abort(), EAbort);
    try {
        Abort();
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
}
