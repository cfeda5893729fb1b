/*
 * Loads small XML documents into TXmlDocument, as a QString through LoadFromText or as bytes
 * through LoadFromUtf8, and checks the tree reached from Root() or the EXmlError that refuses
 * them. A test reuses one document for several loads, so each load has to replace what the last
 * one left, and a failed load has to leave Root() null. Line, column and nesting limit are checked
 * as part of the reader's contract, not only the fact of a refusal.
 */
#include "platform/rtl/XmlDocument.h"

#include <gtest/gtest.h>

TEST(XmlDocument, ReadsElementsAttributesTextAndSiblings)
{
    TXmlDocument doc;
    doc.LoadFromText(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<root><statement type=\"a\">\n  <full_name>x<b>.y</b>&amp;</full_name>\n</statement>"
        "<other/><statement type=\"b\" empty=\"\"/></root>"));
    const TXmlNode *root = doc.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), u"root");
    const TXmlNode *first = root->Child(QStringLiteral("statement"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Attribute(QStringLiteral("type")), u"a");
    // A missing attribute compares equal to an empty one, so the value alone cannot tell the two
    // apart.
    EXPECT_EQ(first->Attribute(QStringLiteral("missing")), u"");
    // Text() joins the text of nested elements in document order: "x", then ".y" from inside b,
    // then the resolved "&".
    EXPECT_EQ(first->Child(QStringLiteral("full_name"))->Text(), u"x.y&");
    EXPECT_EQ(first->Child(QStringLiteral("full_name"))->ParentName(), u"statement");
    EXPECT_EQ(first->Child(QStringLiteral("Full_Name")), nullptr);
    // Following siblings are every later element, whatever its name.
    const TXmlNode *second = first->NextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), u"other");
    EXPECT_FALSE(second->HasAttributes());
    EXPECT_EQ(second->NextSibling()->Attribute(QStringLiteral("type")), u"b");
    EXPECT_EQ(second->NextSibling()->NextSibling(), nullptr);
    EXPECT_EQ(root->ParentName(), u"");
    // References, CDATA, comments and instructions; literal line breaks in a value read as blanks.
    doc.LoadFromText(QStringLiteral("<!-- c -->\r\n<r a=\"x&#10;y&lt;\" b='p\r\nq'>"
                                    "<![CDATA[<raw>]]>&#x41;&#66;\r\n<?pi x?></r>"));
    // The line break written as &#10; survives in the value, while the literal CR LF in b becomes
    // a single blank, not two.
    EXPECT_EQ(doc.Root()->Attribute(QStringLiteral("a")), u"x\ny<");
    EXPECT_EQ(doc.Root()->Attribute(QStringLiteral("b")), u"p q");
    // CDATA gives "<raw>", the two references give "A" and "B", CR LF shrinks to one "\n", and the
    // instruction adds nothing.
    EXPECT_EQ(doc.Root()->Text(), u"<raw>AB\n");
}

TEST(XmlDocument, BadTextRaisesWithItsPositionAndKeepsNoTree)
{
    TXmlDocument doc;
    // A good tree comes first, so the null root after the first bad text shows that the old tree
    // was dropped.
    doc.LoadFromText(QStringLiteral("<a/>"));
    struct Case
    {
        const char *Text;
        qint64 Line;
    };
    const Case cases[] = {
        {"", 1},
        {"<a>\n<b></a>", 2},
        {"<a>\n\n<b>", 3},
        {"not xml", 1},
        {"<a/><b/>", 1},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 1},
        {"<a>\n&e;</a>", 2},
        {"<a b='1' b='2'/>", 1},
        {"<a>&#0;</a>", 1},
        {"<a b='<'/>", 1},
        {"<a>\n<?xml version='1.0'?></a>", 2},
        {"<a><!-- open</a>", 1},
    };
    for (const Case &c : cases) {
        try {
            doc.LoadFromText(QString::fromUtf8(c.Text));
            ADD_FAILURE() << c.Text;
        } catch (const EXmlError &e) {
            EXPECT_EQ(e.Line(), c.Line) << c.Text;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("line"))) << c.Text;
        }
        EXPECT_EQ(doc.Root(), nullptr);
    }
}

TEST(XmlDocument, NestingDeeperThanTheLimitIsRefused)
{
    // The root counts as a level: nested(n) makes n elements, so exactly XmlMaxDepth passes and
    // one more is refused.
    const auto nested = [](int depth) {
        return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    };
    TXmlDocument doc;
    doc.LoadFromText(nested(XmlMaxDepth));
    EXPECT_NE(doc.Root(), nullptr);
    EXPECT_THROW(doc.LoadFromText(nested(XmlMaxDepth + 1)), EXmlError);
    EXPECT_THROW(doc.LoadFromText(nested(100000)), EXmlError);
}

// The bytes are read where they lie: letters past ASCII in names, values and text, a byte-order
// mark skipped, columns counted in characters; a broken sequence reads as U+FFFD, as a decoder
// reads it, and a noncharacter is refused as in a text.
TEST(XmlDocument, ReadsUtf8BytesInPlace)
{
    TXmlDocument doc;
    const QByteArray bytes("\xEF\xBB\xBF<r\xC8\x9B a=\"\xC4\x83\xE2\x82\xAC\">\xF0\x9F\x98\x80 "
                           "\xC3\xAE<b/>&#x219B;</r\xC8\x9B>");
    doc.LoadFromUtf8(bytes);
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Name(), QString::fromUtf8("r\xC8\x9B"));
    EXPECT_EQ(doc.Root()->Attribute(QStringLiteral("a")),
              QString::fromUtf8("\xC4\x83\xE2\x82\xAC"));
    EXPECT_EQ(doc.Root()->Text(), QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xAE\xE2\x86\x9B"));

    // In order: a stray continuation byte, a cut-off sequence, an overlong form, a value above
    // U+10FFFF and a surrogate. The expected strings decode the same bytes with fromUtf8, so the
    // number of replacement characters must match too.
    const QByteArray broken("<r a=\"x\x80y\">\xC3 \xE0\x80\x80\xF4\x90\x80\x80 \xED\xA0\x80</r>");
    doc.LoadFromUtf8(broken);
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->Attribute(QStringLiteral("a")), QString::fromUtf8("x\x80y"));
    EXPECT_EQ(doc.Root()->Text(),
              QString::fromUtf8("\xC3 \xE0\x80\x80\xF4\x90\x80\x80 \xED\xA0\x80"));
    EXPECT_TRUE(doc.Root()->Text().contains(QChar(0xFFFD)));

    const struct
    {
        const char *Bytes;
        qint64 Column;
    } refused[] = {
        {"<r>\xC3\xA9\xC3\xA9&e;</r>", 9},
        {"<r>\xC3\xA9\xC3\xA9\xEF\xBF\xBE</r>", 6},
        {"<r a='\xEF\xBF\xBF'/>", 7},
    };
    // In the first case "<r>" takes columns 1 to 3, the two letters 4 and 5, and "&e;" 6 to 8, so
    // the error stands at 9, just past the reference; counting bytes would give 11. The
    // noncharacters are reported at their own column.
    for (const auto &c : refused) {
        try {
            doc.LoadFromUtf8(c.Bytes);
            ADD_FAILURE() << c.Bytes;
        } catch (const EXmlError &e) {
            EXPECT_EQ(e.Line(), 1) << c.Bytes;
            EXPECT_EQ(e.Column(), c.Column) << c.Bytes;
        }
        EXPECT_EQ(doc.Root(), nullptr);
    }
}
