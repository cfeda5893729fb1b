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
    EXPECT_EQ(first->Attribute(QStringLiteral("missing")), u"");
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
    EXPECT_EQ(doc.Root()->Attribute(QStringLiteral("a")), u"x\ny<");
    EXPECT_EQ(doc.Root()->Attribute(QStringLiteral("b")), u"p q");
    EXPECT_EQ(doc.Root()->Text(), u"<raw>AB\n");
}

TEST(XmlDocument, BadTextRaisesWithItsPositionAndKeepsNoTree)
{
    TXmlDocument doc;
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
    const auto nested = [](int depth) {
        return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    };
    TXmlDocument doc;
    doc.LoadFromText(nested(XmlMaxDepth));
    EXPECT_NE(doc.Root(), nullptr);
    EXPECT_THROW(doc.LoadFromText(nested(XmlMaxDepth + 1)), EXmlError);
    EXPECT_THROW(doc.LoadFromText(nested(100000)), EXmlError);
}
