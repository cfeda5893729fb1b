// Feeds arbitrary text to the text form of properties, as a settings or translation file could
// hold it. The first byte picks the property, the rest is the value. A value is either refused
// with EPropertyError (and changes nothing) or taken, and then the property's text must read
// back and write again to the same text; anything else, or a crash, is a bug.

#include "platform/rtl/Component.h"
#include "platform/rtl/IdentRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/rtl/Strings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace PropertyFuzzTypes {
Q_NAMESPACE

enum TSide { sdLeft, sdTop, sdRight = 7 };
Q_ENUM_NS(TSide)

enum TPartFlag { pfOne = 1, pfTwo = 2, pfFour = 4 };
Q_DECLARE_FLAGS(TParts, TPartFlag)
Q_FLAG_NS(TParts)
} // namespace PropertyFuzzTypes

using PropertyFuzzTypes::TParts;
using PropertyFuzzTypes::TSide;

class TFuzzInner : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(int TextColor MEMBER TextColor)
public:
    int Size = 8;
    int TextColor = 0;
};

class TFuzzTarget : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(qint64 Tag2 MEMBER Tag2)
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(PropertyFuzzTypes::TSide Side MEMBER Side)
    Q_PROPERTY(PropertyFuzzTypes::TParts Parts MEMBER Parts)
    Q_PROPERTY(TFuzzInner *Inner READ Inner)
    Q_PROPERTY(TStrings *Lines READ Lines)
    Q_PROPERTY(TComponent *Link MEMBER Link)
public:
    using TComponent::TComponent;
    TFuzzInner *Inner() { return &FInner; }
    TStrings *Lines() { return &FLines; }

    QString Caption;
    int Width = 0;
    int Color = 0;
    qint64 Tag2 = 0;
    bool Active = false;
    double Ratio = 0;
    TSide Side = PropertyFuzzTypes::sdLeft;
    TParts Parts;
    TComponent *Link = nullptr;

private:
    TFuzzInner FInner;
    TStringList FLines;
};

namespace {

bool NameToColor(const QString &ident, int &value)
{
    static const TIdentMapEntry names[] = {{0xFF, "clRed"}, {-16777211, "clWindow"}};
    return IdentToIntFromMap(ident, value, names);
}

bool ColorToName(int value, QString &ident)
{
    static const TIdentMapEntry names[] = {{0xFF, "clRed"}, {-16777211, "clWindow"}};
    return IntToIdentFromMap(value, ident, names);
}

const char *const Paths[] = {"Caption", "Width", "Color", "Tag2",       "Active",
                             "Ratio",   "Side",  "Parts", "Inner.Size", "Inner.TextColor",
                             "Lines",   "Link",  "Name",  "Inner",      "Nothing.Here"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = [] {
        RegisterIntegerConsts(QString::fromLatin1(kColorType), NameToColor, ColorToName);
        return true;
    }();
    (void)registered;
    if (size == 0)
        return 0;
    const QString path = QString::fromLatin1(Paths[data[0] % std::size(Paths)]);
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                            static_cast<qsizetype>(size - 1));

    TFuzzTarget owner(nullptr);
    owner.SetName(QStringLiteral("Owner"));
    auto *target = new TFuzzTarget(&owner);
    target->SetName(QStringLiteral("Target"));
    QString before;
    try {
        before = GetPropAsString(target, path);
    } catch (const EPropertyError &) {
        // An object-valued or missing property has no text; writing it must raise too.
    }
    try {
        SetPropAsString(target, path, value);
    } catch (const EPropertyError &) {
        try {
            if (GetPropAsString(target, path) != before)
                std::abort(); // a refused value changed the property
        } catch (const EPropertyError &) {
        }
        return 0;
    }
    const QString text = GetPropAsString(target, path);
    SetPropAsString(target, path, text);
    if (GetPropAsString(target, path) != text)
        std::abort();
    return 0;
}

#include "property_text_fuzz.moc"
