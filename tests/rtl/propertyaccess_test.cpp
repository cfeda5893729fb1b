/*
 * Tests reading and writing properties by name through Qt's meta-object data, on two probe classes
 * declared here. A control owns a font, so a path such as Font.Size goes from the outer object to
 * an inner one, and other properties cover a null object, a replaceable object and a read-only
 * value. Values travel either as variants or as text, and ErrorOf turns a refused access into its
 * message so that tests can compare the wording. After a refusal the tests look at the object
 * again, because a failed write must leave the earlier value in place.
 */
#include "platform/rtl/Component.h"
#include "platform/rtl/PropertyAccess.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The inner object of the dotted paths. It has one plain number and one set of flags, so that both
// kinds of value are reached through another object.
class TProbeFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
public:
    // Each member is a separate bit, so 7 is the full set and 8 matches no declared member.
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value) { FStyle = value; }

private:
    int FSize = 8;
    TFontStyles FStyle;
};

// The order of the Q_PROPERTY lines matters: PropertyListOfAClass expects the names in the order
// of declaration. Font and ClassCaption have no WRITE, yet the properties inside Font can still be
// set through a path.
class TProbeControl : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(TProbeFont *Font READ Font)
    Q_PROPERTY(TProbeFont *HintFont READ HintFont)
    Q_PROPERTY(TProbeFont *LinkedFont READ LinkedFont WRITE SetLinkedFont)
    Q_PROPERTY(QString ClassCaption READ ClassCaption)
public:
    // The values run from 0 to 3 without a gap, so 4 and -1 are the nearest numbers that must be
    // refused.
    enum TAlign { alNone, alTop, alBottom, alClient };
    Q_ENUM(TAlign)

    using TComponent::TComponent;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value) { FCaption = value; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value) { FAlign = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    TProbeFont *Font() const { return FFont.get(); }
    // Stays null so that a path such as HintFont.Size meets a property that exists but holds no
    // object to continue with.
    TProbeFont *HintFont() const { return nullptr; }
    TProbeFont *LinkedFont() const { return FLinkedFont; }
    void SetLinkedFont(TProbeFont *value) { FLinkedFont = value; }
    QString ClassCaption() const { return QStringLiteral("probe"); }

private:
    QString FCaption;
    TAlign FAlign = alNone;
    int FWidth = 100;
    // Owned and created with the control, so paths that begin with Font find an object for as long
    // as the control lives.
    std::unique_ptr<TProbeFont> FFont = std::make_unique<TProbeFont>();
    // Borrowed: the control neither creates nor destroys it, and whoever sets it must keep the
    // font alive while it is in use.
    TProbeFont *FLinkedFont = nullptr;
};

// Runs the call and returns the message of the property error it raises, or "no error" when it
// finishes. Another exception type is not caught here, so it fails the test instead of passing for
// a property error.
QString ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EPropertyError &e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST(PropertyAccess, ReadsAndWritesByNameInAnyCase)
{
    TProbeControl control(nullptr);
    SetPropValue(&control, QStringLiteral("caption"), QStringLiteral("Salut"));
    EXPECT_EQ(control.Caption(), QStringLiteral("Salut"));
    EXPECT_EQ(GetPropValue(&control, QStringLiteral("CAPTION")).toString(),
              QStringLiteral("Salut"));

    SetPropValue(&control, QStringLiteral("width"), 120);
    EXPECT_EQ(control.Width(), 120);
    // Text given to a number property is converted, so a caller holding "140" need not know that
    // Width is an int.
    SetPropValue(&control, QStringLiteral("Width"), QStringLiteral("140"));
    EXPECT_EQ(control.Width(), 140);

    SetPropValue(&control, QStringLiteral("NAME"), QStringLiteral("Button1"));
    EXPECT_EQ(control.Name(), QStringLiteral("Button1")) << "inherited properties count";
    // 1 shifted left by 40 does not fit in 32 bits, so this fails if the value is narrowed
    // anywhere on its way to Tag.
    SetPropValue(&control, QStringLiteral("tag"), qint64(1) << 40);
    EXPECT_EQ(control.Tag(), qint64(1) << 40);
}

TEST(PropertyAccess, EnumerationsByTheirNames)
{
    TProbeControl control(nullptr);
    EXPECT_EQ(GetEnumProp(&control, QStringLiteral("align")), QStringLiteral("alNone"));
    SetEnumProp(&control, QStringLiteral("Align"), QStringLiteral("ALCLIENT"));
    EXPECT_EQ(control.Align(), TProbeControl::alClient);
    // An enumeration reads back as its declared name, not its number, even through the general
    // read function.
    EXPECT_EQ(GetPropValue(&control, QStringLiteral("Align")),
              QVariant(QStringLiteral("alClient")));

    SetPropValue(&control, QStringLiteral("align"), QStringLiteral("alTop"));
    EXPECT_EQ(control.Align(), TProbeControl::alTop);
    // A number is taken by value: 2 is alBottom.
    SetPropValue(&control, QStringLiteral("align"), 2);
    EXPECT_EQ(control.Align(), TProbeControl::alBottom);

    EXPECT_EQ(ErrorOf([&] { SetEnumProp(&control, QStringLiteral("Align"), "alLeft"); }),
              QStringLiteral("Invalid value 'alLeft' for property Align of TProbeControl"));
    // The refused name must not disturb the value set just before it.
    EXPECT_EQ(control.Align(), TProbeControl::alBottom);
    EXPECT_EQ(ErrorOf([&] { GetEnumProp(&control, QStringLiteral("Width")); }),
              QStringLiteral("Property Width of TProbeControl is not an enumeration"));

    // Members may be written in any letter case and parted by a bar; reading gives the declared
    // spelling parted by commas.
    SetPropValue(&control, QStringLiteral("Font.Style"), QStringLiteral("fsbold|FSITALIC"));
    EXPECT_EQ(control.Font()->Style(), TProbeFont::fsBold | TProbeFont::fsItalic);
    EXPECT_EQ(GetPropValue(&control, QStringLiteral("font.style")),
              QVariant(QStringLiteral("fsBold,fsItalic")));
}

// Files give enumerations as text; a number stands for a declared value only (for a set, only
// for declared members), anything else is refused and the property keeps its value.
TEST(PropertyAccess, EnumerationNumbersFromTextAreDeclaredValuesOnly)
{
    TProbeControl control(nullptr);
    // Some rows guard against near misses. 65539 is 65536 + 3, so a value cut to 16 bits would
    // pass for alClient. "fsBold,16" has one good member and one undeclared bit, and the whole set
    // is refused. "[2]" is the bracketed form of a set and means fsItalic.
    const struct
    {
        const char *Path;
        const char *Text;
        bool Taken;
    } cases[] = {
        {"Align", "3", true},
        {"Align", "0", true},
        {"Align", "4", false},
        {"Align", "-1", false},
        {"Align", "3233", false},
        {"Align", "65539", false},
        {"Font.Style", "7", true},
        {"Font.Style", "8", false},
        {"Font.Style", "fsBold,16", false},
        {"Font.Style", "[2]", true},
        {"Font.Style", "-1", false},
    };
    for (const auto &c : cases) {
        // The starting values differ from each accepted row: alTop is 1 against 3 and 0, and
        // fsUnderline is 4 against 7 and 2. Otherwise the check that the text has changed could
        // not tell a taken value from an ignored one. Setting them again per row also keeps the
        // rows independent.
        control.SetAlign(TProbeControl::alTop);
        control.Font()->SetStyle(TProbeFont::fsUnderline);
        const QString path = QString::fromLatin1(c.Path);
        const QString before = GetPropAsString(&control, path);
        const QString error =
            ErrorOf([&] { SetPropAsString(&control, path, QString::fromLatin1(c.Text)); });
        EXPECT_EQ(error == u"no error", c.Taken)
            << c.Path << " " << c.Text << ": " << qPrintable(error);
        if (c.Taken) {
            // An accepted number must read back as a name; an undeclared value would have none to
            // show.
            EXPECT_EQ(GetPropValue(&control, path).toString().isEmpty(), false);
            EXPECT_NE(GetPropAsString(&control, path), before) << c.Text;
        } else {
            EXPECT_EQ(GetPropAsString(&control, path), before) << c.Path << " " << c.Text;
        }
    }
    // The table shows only that something changed; these lines fix the result. The same text "3"
    // means alClient for the enumeration, but 1 + 2, bold and italic, for the set.
    SetPropAsString(&control, QStringLiteral("Align"), QStringLiteral("3"));
    EXPECT_EQ(control.Align(), TProbeControl::alClient);
    SetPropAsString(&control, QStringLiteral("Font.Style"), QStringLiteral("3"));
    EXPECT_EQ(control.Font()->Style(), TProbeFont::fsBold | TProbeFont::fsItalic);
}

TEST(PropertyAccess, ObjectValuedPropertiesAndPaths)
{
    TProbeControl control(nullptr);
    // The untyped and the typed form must return the very object the control owns, not a copy.
    EXPECT_EQ(GetObjectProp(&control, QStringLiteral("font")), control.Font());
    EXPECT_EQ(GetObjectProp<TProbeFont>(&control, QStringLiteral("Font")), control.Font());
    // A null object is a valid answer for an object property, whereas asking for the object of a
    // text property is an error.
    EXPECT_EQ(GetObjectProp(&control, QStringLiteral("HintFont")), nullptr);
    EXPECT_EQ(ErrorOf([&] { GetObjectProp(&control, QStringLiteral("Caption")); }),
              QStringLiteral("Property Caption of TProbeControl is not an object"));

    SetPropValue(&control, QStringLiteral("font.SIZE"), 12);
    EXPECT_EQ(control.Font()->Size(), 12);
    EXPECT_EQ(GetPropValue(&control, QStringLiteral("Font.Size")).toInt(), 12);
    // The question whether a path is published answers false when an object on the way is null,
    // while reading the same path raises an error that names the empty step.
    EXPECT_TRUE(IsPublishedProp(&control, QStringLiteral("font.size")));
    EXPECT_FALSE(IsPublishedProp(&control, QStringLiteral("HintFont.Size")));
    EXPECT_EQ(ErrorOf([&] { GetPropValue(&control, QStringLiteral("HintFont.Size")); }),
              QStringLiteral("Property HintFont.Size of TProbeControl cannot be reached: "
                             "HintFont holds no object"));
}

// An object property is cleared by no object of whatever pointer type the caller holds, and
// still refuses an object of another class.
TEST(PropertyAccess, NoObjectClearsAnObjectProperty)
{
    TProbeControl control(nullptr);
    TProbeFont font;
    // Both variants hold a null pointer but carry different types. The QObject one does not match
    // the type of the property, so it must be recognised as no object rather than turned away for
    // its class.
    for (const QVariant &none :
         {QVariant::fromValue<QObject *>(nullptr), QVariant::fromValue<TProbeFont *>(nullptr)}) {
        // Linking a real font first makes each round prove the clearing; without it the second
        // round would start from null and pass even if nothing were written.
        SetPropValue(&control, QStringLiteral("LinkedFont"), QVariant::fromValue(&font));
        ASSERT_EQ(control.LinkedFont(), &font);
        SetPropValue(&control, QStringLiteral("linkedfont"), none);
        EXPECT_EQ(control.LinkedFont(), nullptr) << none.metaType().name();
    }
    TProbeControl other(nullptr);
    // Only the start of the message is compared, so the text used for the rejected object stays
    // open.
    EXPECT_TRUE(ErrorOf([&] {
                    SetPropValue(&control, QStringLiteral("LinkedFont"),
                                 QVariant::fromValue<QObject *>(&other));
                }).startsWith(QStringLiteral("Invalid value")));
    EXPECT_EQ(control.LinkedFont(), nullptr);
}

TEST(PropertyAccess, ErrorsLeaveTheObjectAsItWas)
{
    TProbeControl control(nullptr);
    // Each row pairs a failing access with its full message. For an inner property the message
    // gives the whole path but the class of the outer object, as in Font.Colour of TProbeControl.
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"unknown property", [&] { GetPropValue(&control, QStringLiteral("Colour")); },
         QStringLiteral("Property Colour does not exist in TProbeControl")},
        {"unknown write creates nothing",
         [&] { SetPropValue(&control, QStringLiteral("Colour"), 1); },
         QStringLiteral("Property Colour does not exist in TProbeControl")},
        {"unknown inner property", [&] { GetPropValue(&control, QStringLiteral("Font.Colour")); },
         QStringLiteral("Property Font.Colour does not exist in TProbeControl")},
        {"read-only", [&] { SetPropValue(&control, QStringLiteral("ClassCaption"), "x"); },
         QStringLiteral("Property ClassCaption of TProbeControl is read-only: cannot set it "
                        "to 'x'")},
        {"value of the wrong type",
         [&] { SetPropValue(&control, QStringLiteral("Width"), "wide"); },
         QStringLiteral("Invalid value 'wide' for property Width of TProbeControl")},
        {"QObject's own name is not published",
         [&] { GetPropValue(&control, QStringLiteral("objectName")); },
         QStringLiteral("Property objectName does not exist in TProbeControl")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.call), c.message);
    }
    // 100 is the initial width, so the refused "wide" wrote nothing. QObject::setProperty adds a
    // dynamic property when the name is unknown; an empty list shows that the write to Colour did
    // not end that way.
    EXPECT_EQ(control.Width(), 100);
    EXPECT_TRUE(control.dynamicPropertyNames().isEmpty());
}

TEST(PropertyAccess, PropertyListOfAClass)
{
    TProbeControl control(nullptr);
    QStringList names;
    // Inherited properties come first, so Name and Tag precede those of the probe, and QObject's
    // objectName is left out.
    for (const QMetaProperty &property : GetPropList(&control))
        names.append(QString::fromLatin1(property.name()));
    EXPECT_EQ(names, (QStringList{"Name", "Tag", "Caption", "Align", "Width", "Font", "HintFont",
                                  "LinkedFont", "ClassCaption"}));
    // The same question can be put to the class alone, without an object.
    EXPECT_TRUE(IsPublishedProp(&TProbeControl::staticMetaObject, QStringLiteral("TAG")));
    EXPECT_FALSE(IsPublishedProp(&TProbeControl::staticMetaObject, QStringLiteral("objectName")));
}

TEST(PropertyAccess, TextFormsOfPlainTypes)
{
    TProbeControl control(nullptr);
    // A dollar sign marks hexadecimal: $1F is 16 + 15 = 31, and $10000000000 is 2 to the power 40,
    // too large for 32 bits. Text properties keep their outer blanks. The empty text is a valid
    // value for a set and means no members.
    const struct
    {
        const char *path;
        const char *written;
        const char *reads;
    } cases[] = {
        {"Caption", " spaced ", " spaced "},
        {"Width", "$1F", "31"},
        {"Width", "-5", "-5"},
        {"Tag", "1099511627776", "1099511627776"},
        {"Tag", "$10000000000", "1099511627776"},
        {"Align", "alclient", "alClient"},
        {"Align", "1", "alTop"},
        {"Font.Style", "", ""},
        {"Font.Style", "[fsBold,fsUnderline]", "fsBold,fsUnderline"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        SetPropAsString(&control, QString::fromLatin1(c.path), QString::fromLatin1(c.written));
        EXPECT_EQ(GetPropAsString(&control, QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.reads));
    }
    // An object has no text form of its own, so the error directs the caller to its properties.
    EXPECT_EQ(ErrorOf([&] { GetPropAsString(&control, QStringLiteral("Font")); }),
              QStringLiteral("Property Font of TProbeControl holds an object: name one of its "
                             "properties"));
    EXPECT_EQ(ErrorOf([&] { SetPropAsString(&control, QStringLiteral("Width"), "12px"); }),
              QStringLiteral("Invalid value '12px' for property Width of TProbeControl"));
    // The table left Width at -5, so that is the value the refused "12px" must leave standing, not
    // the initial 100.
    EXPECT_EQ(control.Width(), -5);
}

namespace {

// Declared without Q_OBJECT: the meta-object system knows only its base.
class TProbeWithoutMacro : public TProbeControl
{
public:
    using TProbeControl::TProbeControl;
};

} // namespace

TEST(PropertyAccess, ClassNameAndAncestryComeFromTheMetaObject)
{
    TProbeControl control(nullptr);
    EXPECT_EQ(control.ClassName(), QStringLiteral("TProbeControl"));
    // The check covers indirect ancestors as well as the direct one, and ignores letter case.
    EXPECT_TRUE(control.InheritsFrom(QStringLiteral("tcomponent")));
    EXPECT_TRUE(control.InheritsFrom(QStringLiteral("TPersistent")));
    EXPECT_FALSE(control.InheritsFrom(QStringLiteral("TProbeFont")));
    // The reason registered classes must declare Q_OBJECT (RegisterClass refuses them otherwise).
    TProbeWithoutMacro unnamed(nullptr);
    // Without the macro the class has no meta-object of its own and answers with the one it
    // inherits, so its objects cannot be told from plain TProbeControl objects by name.
    EXPECT_EQ(unnamed.ClassName(), QStringLiteral("TProbeControl"));
}

#include "propertyaccess_test.moc"
