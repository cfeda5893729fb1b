/*
 * Holds one set of appearance values per module kind and fills it from a fixed preset, a built-in
 * scheme or an ini file. SetDesignValues chooses the source by a type number; ReadDesignValues may
 * choose again by the number stored in the theme file. Schemes and files run through the same
 * table, kThemeKeys, which ties each key to a field and a default, and WriteThemeKeys uses it in
 * reverse. Some defaults depend on values read earlier, so the order of that table matters.
 * InitDesignModule must run before DesignOf can return an object, and DoneDesignModule frees them
 * all.
 */
#include "framework/controls/KvxDesign.h"

#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesignSchemes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"

// Selects the letter added to the theme section and the suffix of the picture key; values outside
// 0 to 6 give neither.
int ProgramType = 0;
bool GradientTitleBars = false;
// Owns its objects, indexed by module kind. The entries are null before InitDesignModule and after
// DoneDesignModule.
std::array<TDesignObj *, kDesignObjectCount> DesignObjects{};

TDesignObj *DesignOf(TKvxModuleKind kind)
{
    // As an unsigned number a negative kind becomes very large, so the single comparison below
    // rejects it too. Callers must still expect null.
    const auto index = static_cast<size_t>(kind);
    return index < DesignObjects.size() ? DesignObjects[index] : nullptr;
}

namespace {

// Longer font names are cut to this length when read.
constexpr int kFontNameLength = 100;
constexpr QLatin1StringView kTahoma("Tahoma");
constexpr QLatin1StringView kThemeSection("KXQ_DESIGN");

// The current value of a framework colour of the colour-name table.
TColor NamedColor(const char *name)
{
    // Asks the table instead of using the constant, so a row changed at run time changes the
    // defaults taken from it. The lookup's success is not examined, so names passed here must be
    // rows of the table.
    int value = 0;
    IdentToNamedColor(QString::fromLatin1(name), value);
    return value;
}

// How a key of the theme table finds its default when the file does not hold it.
enum class TDefault {
    Value,            // Value, or ListeValue for the mListe module
    Named,            // the colour Name of the colour-name table
    StartTab,         // StartTabColor as read before
    EndTab,           // EndTabColor as read before
    DarkStartTab,     // DarkenColor(StartTabColor, 5)
    DarkEndTab,       // DarkenColor(EndTabColor, 5)
    EmphasizeInactiv, // EmphasizeColor(EndTabInactivColor, 20, 2)
    VTitleFont,       // the view title font colour, which differs between file and scheme
};

// A key of the theme table: Prefix + module word + Suffix. Either an integer field or a
// font-name field.
struct TThemeKey
{
    const char *Prefix;
    const char *Suffix;
    // Exactly one of the two member pointers is set. ReadThemeKeys and WriteThemeKeys test
    // NameField and take the key for an integer when it is null.
    int TDesignObj::*IntField;
    QString TDesignObj::*NameField;
    TDefault Default;
    int Value;
    int ListeValue;
    const char *Name;
};

// The same default for both kinds of module: value is stored twice.
constexpr TThemeKey Int(const char *prefix, const char *suffix, int TDesignObj::*field, int value)
{
    return {prefix, suffix, field, nullptr, TDefault::Value, value, value, nullptr};
}
// For keys whose default differs between the mListe module and the others.
constexpr TThemeKey IntListe(const char *prefix, const char *suffix, int TDesignObj::*field,
                             int value, int listeValue)
{
    return {prefix, suffix, field, nullptr, TDefault::Value, value, listeValue, nullptr};
}
// The default is worked out while reading, from fields filled by earlier keys or from the caller's
// argument, so the two numbers stay unused.
constexpr TThemeKey Computed(const char *prefix, const char *suffix, int TDesignObj::*field,
                             TDefault how)
{
    return {prefix, suffix, field, nullptr, how, 0, 0, nullptr};
}
constexpr TThemeKey Named(const char *prefix, const char *suffix, int TDesignObj::*field,
                          const char *name)
{
    return {prefix, suffix, field, nullptr, TDefault::Named, 0, 0, name};
}
// Carries no default of its own; ReadThemeKeys supplies Tahoma for all font names.
constexpr TThemeKey FontName(const char *prefix, const char *suffix, QString TDesignObj::*field)
{
    return {prefix, suffix, nullptr, field, TDefault::Value, 0, 0, nullptr};
}

// In reading order: some defaults are the values read before them.
constexpr TThemeKey kThemeKeys[] = {
    FontName("NAME_MENUFONT_", "", &TDesignObj::MainMenuFontName),
    Int("BOLD_MENUFONT_", "", &TDesignObj::MainMenuFontBold, 0),
    Int("SIZE_MENUFONT_", "", &TDesignObj::MainMenuFontSIZE, 8),
    Int("COLOR_MENUFONT_", "", &TDesignObj::MainMenuFontColor, 0x403926),
    Named("COLOR_MENUSELFONT_", "", &TDesignObj::MainMenuSelFontColor, "clMenuTracking"),
    IntListe("COLOR_FLFont", "", &TDesignObj::FirmaLunaFontColor, 0x7F7F7F, 0),
    IntListe("COLOR_FLSELFont", "", &TDesignObj::FirmaLunaSelFontColor, 0xEFAE00, 0xC89200),
    IntListe("COLOR_MODULFont", "", &TDesignObj::ModulFontColor, 0x7F7F7F, 0),
    IntListe("COLOR_ModulSELFont", "", &TDesignObj::ModulSelFontColor, 0xEFAE00, 0xC89200),
    Int("BOLD_FLFONT_", "", &TDesignObj::FirmaLunaFontBold, 1),
    Int("BOLD_MODULFONT_", "", &TDesignObj::ModulFontBold, 1),
    FontName("NAME_FLFONT_", "", &TDesignObj::FirmaLunaFontName),
    Int("SIZE_FLFONT_", "", &TDesignObj::FirmaLunaFontSIZE, 8),
    FontName("NAME_ModulFONT_", "", &TDesignObj::ModulFontName),
    Int("SIZE_ModulFONT_", "", &TDesignObj::ModulFontSIZE, 8),
    Int("COLOR_SUBMENU_", "", &TDesignObj::SubMenuColor, 0xCFCFCF),
    Int("COLOR_SUBMENUSEL_", "", &TDesignObj::SubMenuSelColor, 0xEFEFEF),
    Int("COLOR_SUBMENUFONT_", "", &TDesignObj::SubMenuFontColor, 0),
    Int("COLOR_SUBMENUSELFONT_", "", &TDesignObj::SubMenuSelFontColor, 0),
    Named("COLOR_BARA_", "", &TDesignObj::BaraColor, "clPaper"),
    Named("COLOR_BUTBARA_", "", &TDesignObj::ButoaneBaraColor, "cl3"),
    Int("COLOR_BARAFONT_", "", &TDesignObj::BaraMenuFontColor, 0),
    FontName("NAME_BARA_", "", &TDesignObj::BaraMenuFontName),
    Int("BOLD_BARA_", "", &TDesignObj::BaraMenuFontBold, 1),
    Int("SIZE_BARA_", "", &TDesignObj::BaraMenuFontSIZE, 8),
    FontName("NAME_TAB_", "", &TDesignObj::TabFontNAME),
    Int("BOLD_TAB_", "", &TDesignObj::TabFontBOLD, 1),
    Int("SIZE_TAB_", "", &TDesignObj::TabFontSIZE, 10),
    Int("COLOR_TAB_", "", &TDesignObj::TabFontColor, 0),
    Int("COLOR_MODULE_", "", &TDesignObj::ClaimModuleFontColor, 0),
    Int("COLOR_ACTIVI_", "", &TDesignObj::LUsersFontColor, 0),
    Int("COLOR_TABASORT_", "", &TDesignObj::InactiveAsort, 1),
    Int("TipBulinaF_", "", &TDesignObj::TipBulinaF, 4),
    Int("TipBulinaD_", "", &TDesignObj::TipBulinaD, 0),
    IntListe("COLOR_TAB", "_START", &TDesignObj::StartTabColor, 0x976A28, 0xCCCCCC),
    IntListe("COLOR_TAB", "_END", &TDesignObj::EndTabColor, 0x976A28, 0xCCCCCC),
    Int("COLOR_VIEWSEL_", "", &TDesignObj::ViewSelColor, 0x9FD258),
    Int("COLOR_VIEW_", "", &TDesignObj::ViewColor, 0xB1AC81),
    Int("COLOR_VIEWGRID_", "", &TDesignObj::ViewGColor, 0xC0C0C0),
    Computed("COLOR_LTIT", "_START", &TDesignObj::StartVTitleColor, TDefault::StartTab),
    Computed("COLOR_LTIT", "_END", &TDesignObj::EndVTitleColor, TDefault::EndTab),
    Computed("COLOR_LTITFont", "", &TDesignObj::VTitleFontColor, TDefault::VTitleFont),
    FontName("NAME_LTITFONT_", "", &TDesignObj::VTitleFontName),
    // The key named BOLD holds the view title's size, the one named SIZE its bold flag.
    Int("BOLD_LTITFONT_", "", &TDesignObj::VTitleFontSIZE, 8),
    Int("SIZE_LTITFONT_", "", &TDesignObj::VTitleFontBold, 1),
    Computed("COLOR_TABINACTIV", "_START", &TDesignObj::StartTabInactivColor,
             TDefault::DarkStartTab),
    Computed("COLOR_TABINACTIV", "_END", &TDesignObj::EndTabInactivColor, TDefault::DarkEndTab),
    Named("BFColor", "_START", &TDesignObj::BFColor, "clPaper"),
    Int("BFFColor", "_START", &TDesignObj::BFFColor, 0xF0F0F0),
    Named("BDColor", "_START", &TDesignObj::BDColor, "cl1"),
    Int("BDFColor", "_START", &TDesignObj::BDFColor, 0xF0F0F0),
    Int("SubunitFColor", "_START", &TDesignObj::SubunitFColor, 0),
    Int("UserFColor", "_START", &TDesignObj::UserFColor, 0),
    Computed("COLOR_TABINACTIV_", "", &TDesignObj::TabInactivFontColor, TDefault::EmphasizeInactiv),
    IntListe("COLOR_", "_START", &TDesignObj::StartBkColor, 0xBFBFBF, 0xB7B7B7),
    IntListe("COLOR_", "_END", &TDesignObj::EndBkColor, 0xBFBFBF, 0xB7B7B7),
};

QString KeyName(const TThemeKey &key, const QString &word)
{
    // "COLOR_TAB" with the word DATE and "_START" gives "COLOR_TABDATE_START". These texts are the
    // file format, so a changed prefix or suffix makes existing files fall back to the default for
    // that key.
    return QString::fromLatin1(key.Prefix) + word + QString::fromLatin1(key.Suffix);
}

// The fixed values of a preset; the view colours only where the preset sets them.
struct TPreset
{
    int TitleBar;
    TColor BF, BFF, BD, BDF;
    TColor MainMenuFont, MainMenuSelFont;
    TColor SubMenu, SubMenuSel, SubMenuFont, SubMenuSelFont;
    TColor SelectorFont, SelectorSelFont;
    TColor Bara, ButoaneBara, BaraFont;
    TColor TabFont, TabInactivFont;
    // One colour serves the active tab and the view title, start and end alike, and the inactive
    // tab is derived from it.
    TColor Tab;
    TColor VTitleFont;
    TColor Background;
    // When false, the three view colours keep whatever the object held before.
    bool SetsViews;
};

// The values are matched to the fields by position alone, so a field inserted into TPreset must be
// inserted here and in kLight at the same place.
constexpr TPreset kDark = {0,        0x727272, 0xF0F0F0, 0x4C4C4C, 0xF0F0F0, 0x949494,
                           0xEFAE00, 0xCFCFCF, 0xEFEFEF, 0,        0,        0x949494,
                           0xEFAE00, 0x575757, 0x6C6C6C, 0,        0xEFAE00, 0x696969,
                           0x414141, 0xFFFFFF, 0x5E5E5E, true};
constexpr TPreset kLight = {1,        0xB6B6B6, 0xFFFFFF, 0x9C9C9D, 0xFFFFFF, 0,
                            0xC89200, 0x4B4B4B, 0x161616, 0xBEBEBE, 0xBEBEBE, 0,
                            0xC89200, 0xD2D2D2, 0xC9C9C9, 0x777777, 0xC89200, 0x666666,
                            0xCCCCCC, 0,        0xB7B7B7, false};

void ApplyPreset(TDesignObj &d, const TPreset &p)
{
    // Sets appearance values only. The type number, user, board settings and picture name are left
    // to the callers.
    d.TipTitleBAR = p.TitleBar;
    d.BFColor = p.BF;
    d.BFFColor = p.BFF;
    d.BDColor = p.BD;
    d.BDFColor = p.BDF;
    d.MainMenuFontName = d.TabFontNAME = d.BaraMenuFontName = d.VTitleFontName =
        d.FirmaLunaFontName = d.ModulFontName = kTahoma;
    d.MainMenuFontBold = 0;
    d.MainMenuFontSIZE = 8;
    d.MainMenuFontColor = p.MainMenuFont;
    d.MainMenuSelFontColor = p.MainMenuSelFont;
    d.SubMenuColor = p.SubMenu;
    d.SubMenuSelColor = p.SubMenuSel;
    d.SubMenuFontColor = p.SubMenuFont;
    d.SubMenuSelFontColor = p.SubMenuSelFont;
    d.FirmaLunaFontColor = d.ModulFontColor = p.SelectorFont;
    d.FirmaLunaSelFontColor = d.ModulSelFontColor = p.SelectorSelFont;
    d.FirmaLunaFontSIZE = d.ModulFontSIZE = 8;
    d.FirmaLunaFontBold = d.ModulFontBold = 1;
    d.BaraColor = p.Bara;
    d.ButoaneBaraColor = p.ButoaneBara;
    d.BaraMenuFontColor = p.BaraFont;
    d.BaraMenuFontBold = 1;
    d.BaraMenuFontSIZE = 8;
    d.TabFontBOLD = 1;
    d.TabFontSIZE = 8;
    d.TabFontColor = p.TabFont;
    d.TabInactivFontColor = p.TabInactivFont;
    d.ClaimModuleFontColor = d.LUsersFontColor = 0x828282;
    d.InactiveAsort = 1;
    d.TipBulinaF = 4;
    d.TipBulinaD = 0;
    d.StartTabColor = d.EndTabColor = p.Tab;
    // Darkening by 5 takes a fifth off each channel: the dark preset's $414141 gives $343434, the
    // light one's $CCCCCC gives $A3A3A3.
    d.StartTabInactivColor = d.EndTabInactivColor = DarkenColor(p.Tab, 5);
    d.SubunitFColor = d.UserFColor = 0;
    // The light preset skips this. On a new object the dark view colours then remain, because the
    // constructor has applied the dark preset.
    if (p.SetsViews) {
        d.ViewSelColor = 0x9FD258;
        d.ViewColor = 0xB1AC81;
        d.ViewGColor = 0xC0C0C0;
    }
    d.StartVTitleColor = d.EndVTitleColor = p.Tab;
    d.VTitleFontColor = p.VTitleFont;
    d.VTitleFontSIZE = 8;
    d.VTitleFontBold = 1;
    d.StartBkColor = d.EndBkColor = p.Background;
}

// The picture key's suffix of the program type.
QString BmpSuffix()
{
    // Types without a suffix use the plain key, such as "BMP_DATE".
    switch (ProgramType) {
    case 0:
        return QStringLiteral("SERV");
    case 5:
        return QStringLiteral("RAC");
    case 6:
        return QStringLiteral("SAuto");
    default:
        return {};
    }
}

bool IsThemeFile(const QString &designName)
{
    // The whole name is compared, so the theme file given with a folder in front counts as an
    // ordinary design file.
    return designName.compare(kThemeFile, Qt::CaseInsensitive) == 0;
}

// Where a theme of this name is read from and written to, with its section, module word and
// picture-key suffix.
struct TThemePlace
{
    QString FileName;
    QString Section;
    QString Word;
    QString BmpSuffix;
};

TThemePlace ThemePlace(TDesignObj &d, TKvxModuleKind kind, const QString &designName)
{
    // Drops the remembered letter, so Modul below works it out again from the current ProgramType.
    d.fModul = QStringLiteral("?");
    // A design file of another name has one section and the word DATE for all modules, with no
    // letter and no picture suffix, so it can be applied to any kind of module.
    if (!IsThemeFile(designName))
        return {designName, kThemeSection, QStringLiteral("DATE"), QString()};
    // The shared theme file keeps program types apart by section and lists apart by key word: type
    // 0 reads "KXQ_DESIGNs", type 1, whose letter is empty, reads "KXQ_DESIGN".
    return {ResolvePath(WritableProgramFolder(), kThemeFile), QString(kThemeSection) + d.Modul(),
            kind == mListe ? QStringLiteral("LISTE") : QStringLiteral("DATE"), BmpSuffix()};
}

// Frees the design object's ini file however the read or write ends.
struct TReleaseIni
{
    // Refers to the member itself, so the guard must not outlive the design object. References to
    // the ini file end with the guard's scope.
    std::unique_ptr<TMemIniFile> &File;
    ~TReleaseIni() { File.reset(); }
};

} // namespace

TDesignObj::TDesignObj()
    : StartBkColor(NamedColor("cl1"))
    , EndBkColor(0xFFFFFF)
    , DesignPath(ProgramFolder())
{
    // Gives the fields of the preset a usable value before any file is read, and replaces both
    // background colours set above.
    SetDark();
    fModul = QStringLiteral("?");
}

TDesignObj::~TDesignObj() = default;

QString TDesignObj::Modul()
{
    // The question mark means not yet worked out. Once found, the letter is kept, so a later
    // change of ProgramType shows only after the mark is set again.
    if (fModul == u'?') {
        static constexpr const char *kLetters[] = {"s", "", "x", "y", "z", "w", "q"};
        // The range test guards the array; a type outside 0 to 6 gets an empty text.
        fModul = ProgramType >= 0 && ProgramType < 7 ? QString::fromLatin1(kLetters[ProgramType])
                                                     : QString();
    }
    return fModul;
}

void TDesignObj::SetDark()
{
    ApplyPreset(*this, kDark);
}

void TDesignObj::SetLight()
{
    ApplyPreset(*this, kLight);
}

void TDesignObj::SetCustom(TKvxModuleKind kind, int aTip, bool isDesignState)
{
    // The scheme lives in memory only: nothing is read from disk, nothing written back.
    TMemIniFile scheme{QString()};
    // Built-in schemes are lines in ini form, so they pass through the same reading code as a
    // file.
    scheme.SetStrings(DesignSchemeLines(aTip, TipDesign));
    const QString section = kThemeSection;
    const bool liste = kind == mListe;
    // In design state the user, board and picture fields keep their values, and only the type, the
    // title bar and the theme keys are taken from the scheme.
    if (!isDesignState) {
        // The board's visibility is the module's own, not the scheme's.
        const TDesignObj *owner = DesignObjects[kind] ? DesignObjects[kind] : this;
        // Written into the scheme first, then read back a few lines below, so the registered
        // object's value wins over one in the scheme. This object's own value is used when none is
        // registered. The kind must be a valid index here.
        scheme.WriteInteger(section, QStringLiteral("ABO_Invisible_DATE"), owner->ABO_Invisible);
        Cfg_UserID = 0;
        Cfg_sUser = scheme.ReadString(section, QStringLiteral("Cfg_User"), QString());
        ABO_Invisible = scheme.ReadInteger(section, QStringLiteral("ABO_Invisible_DATE"), 0);
        BOriz = scheme.ReadInteger(section, QStringLiteral("BOriz_DATE"), 0);
        BVert = scheme.ReadInteger(section, QStringLiteral("BVert_DATE"), 0);
        sBMP = scheme.ReadString(section, QStringLiteral("BMP_DATE") + BmpSuffix(),
                                 QStringLiteral("?"));
    }
    // The scheme's own number replaces the one set by the caller, so TipDesign can differ from
    // aTip afterwards.
    TipDesign = scheme.ReadInteger(section, QStringLiteral("TIPDESIGN_DATE"), liste ? 4 : 3);
    TipTitleBAR = scheme.ReadInteger(section, QStringLiteral("TITLEBAR_DATE"), liste ? 1 : 0);
    // Schemes use the word DATE for lists too; only the defaults follow the kind. The view title's
    // font falls back to black here, but to white when a file is read.
    ReadThemeKeys(scheme, section, QStringLiteral("DATE"), kind, 0);
}

void TDesignObj::ReadDesignValues(TKvxModuleKind kind, const QString &designName)
{
    const TThemePlace place = ThemePlace(*this, kind, designName);
    const bool liste = kind == mListe;
    // The ini file is held in the member only while a read or write runs; the guard on the next
    // line must come after this assignment and empties it on each way out.
    IniFile = std::make_unique<TMemIniFile>(place.FileName);
    const TReleaseIni release{IniFile};
    TMemIniFile &ini = *IniFile;
    const QString &s = place.Section;
    const QString &w = place.Word;
    Cfg_UserID = 0;
    Cfg_sUser = ini.ReadString(s, QStringLiteral("Cfg_User"), QString());
    ABO_Invisible = ini.ReadInteger(s, QStringLiteral("ABO_Invisible_") + w, 0);
    BOriz = ini.ReadInteger(s, QStringLiteral("BOriz_") + w, 0);
    BVert = ini.ReadInteger(s, QStringLiteral("BVert_") + w, 0);
    sBMP = ini.ReadString(s, QStringLiteral("BMP_") + w + place.BmpSuffix, QStringLiteral("?"));
    // Other design files do not decide the type, so TipDesign stays as the caller set it.
    if (IsThemeFile(designName)) {
        const int tip = ini.ReadInteger(s, QStringLiteral("TIPDESIGN_") + w, -1);
        // A module the file does not know yet starts on a built-in scheme.
        NewEntry = tip == -1;
        // An unknown module gets type 5 for a list and 3 otherwise, and NewEntry tells callers
        // that the file had no entry.
        TipDesign = NewEntry ? (liste ? 5 : 3) : tip;
    }
    TipTitleBAR = ini.ReadInteger(s, QStringLiteral("TITLEBAR_") + w, liste ? 1 : 0);
    // The stored type decides where the colours come from. The presets and schemes replace the
    // title bar value just read, and a scheme also replaces the user, button and picture values.
    // Only a type that matches none of the branches takes its colours from the file.
    if (TipDesign == kTipDark)
        SetDark();
    else if (TipDesign == kTipLight)
        SetLight();
    else if (TipDesign >= kFirstScheme && TipDesign <= kLastScheme)
        SetCustom(kind, TipDesign, false);
    else
        ReadThemeKeys(ini, s, w, kind, 0xFFFFFF);
    // Must come last: the defaults for the inactive end colour and its font are worked out from
    // the end colours as read.
    FlattenTabs();
}

void TDesignObj::WriteDesignValues(TKvxModuleKind kind, const QString &designName)
{
    const TThemePlace place = ThemePlace(*this, kind, designName);
    // Loads the existing file first, so keys this method does not write survive the update.
    IniFile = std::make_unique<TMemIniFile>(place.FileName);
    const TReleaseIni release{IniFile};
    TMemIniFile &ini = *IniFile;
    const QString &s = place.Section;
    const QString &w = place.Word;
    try {
        ini.WriteString(s, QStringLiteral("Cfg_User"), Cfg_sUser);
        ini.WriteInteger(s, QStringLiteral("ABO_Invisible_") + w, ABO_Invisible);
        ini.WriteInteger(s, QStringLiteral("BOriz_") + w, BOriz);
        ini.WriteInteger(s, QStringLiteral("BVert_") + w, BVert);
        ini.WriteString(s, QStringLiteral("BMP_") + w + place.BmpSuffix, sBMP);
        ini.WriteInteger(s, QStringLiteral("TIPDESIGN_") + w, TipDesign);
        // For other types the number is enough, since reading rebuilds the colours from it. Theme
        // keys already in the file are left there.
        if (TipDesign == kTipFromFile) {
            ini.WriteInteger(s, QStringLiteral("TITLEBAR_") + w, TipTitleBAR);
            WriteThemeKeys(ini, s, w);
        }
        // Comes after the keys are written, so the file receives the end colours as they were
        // while the object goes on with flat tabs.
        FlattenTabs();
    } catch (...) {
        // What was written before the failure is kept, as is the rest of the file.
        ini.UpdateFile();
        // The caller still learns of the failure; the guard frees the ini file on this path as
        // well.
        throw;
    }
    // Until this call the changes exist in memory only. It must run before the guard releases the
    // file.
    ini.UpdateFile();
}

void TDesignObj::SetDesignValues(int aTip, TKvxModuleKind kind, const QString &aCustomDesign)
{
    // Set before the branches because reading a file other than the theme file relies on it. A
    // number that fits no branch changes nothing else.
    TipDesign = aTip;
    // An empty name means the shared theme file, where the stored type may then replace
    // kTipFromFile.
    const QString name = aCustomDesign.isEmpty() ? QString(kThemeFile) : aCustomDesign;
    if (aTip == kTipDark)
        SetDark();
    else if (aTip == kTipLight)
        SetLight();
    else if (aTip == kTipFromFile)
        ReadDesignValues(kind, name);
    else if (aTip >= kFirstScheme && aTip <= kLastScheme)
        SetCustom(kind, aTip, false);
}

void TDesignObj::ReadThemeKeys(TCustomIniFile &ini, const QString &section, const QString &word,
                               TKvxModuleKind kind, TColor ltitFontDefault)
{
    const bool liste = kind == mListe;
    // Goes through the table strictly in order, storing each value at once, so that a later key
    // can use it as its default.
    for (const TThemeKey &key : kThemeKeys) {
        const QString name = KeyName(key, word);
        if (key.NameField) {
            // The cut applies to the default and to stored names alike.
            this->*key.NameField = ini.ReadString(section, name, kTahoma).left(kFontNameLength);
            continue;
        }
        int def = 0;
        switch (key.Default) {
        case TDefault::Value:
            // Only keys made with IntListe have two different numbers here.
            def = liste ? key.ListeValue : key.Value;
            break;
        case TDefault::Named:
            def = NamedColor(key.Name);
            break;
        case TDefault::StartTab:
            // The start colour's key stands earlier in the table, so the field already holds the
            // value of this read and not an older one.
            def = StartTabColor;
            break;
        case TDefault::EndTab:
            def = EndTabColor;
            break;
        case TDefault::DarkStartTab:
            // Without a stored key, $976A28 gives $785420 for the inactive tab, and a list's
            // $CCCCCC gives $A3A3A3.
            def = DarkenColor(StartTabColor, 5);
            break;
        case TDefault::DarkEndTab:
            def = DarkenColor(EndTabColor, 5);
            break;
        case TDefault::EmphasizeInactiv:
            // Continues from the inactive end colour. $785420 is dark and is halved to $3C2A10; a
            // list's $A3A3A3 is light and is raised by a twentieth of 163 + 255 to $B7B7B7.
            def = EmphasizeColor(EndTabInactivColor, 20, 2);
            break;
        case TDefault::VTitleFont:
            // The one default the caller supplies: 0 from SetCustom, $FFFFFF from
            // ReadDesignValues.
            def = ltitFontDefault;
            break;
        }
        this->*key.IntField = ini.ReadInteger(section, name, def);
    }
}

void TDesignObj::WriteThemeKeys(TCustomIniFile &ini, const QString &section, const QString &word)
{
    // Using the reader's table keeps both sides in step: a key added there is stored and read back
    // without further code.
    for (const TThemeKey &key : kThemeKeys) {
        const QString name = KeyName(key, word);
        if (key.NameField)
            ini.WriteString(section, name, this->*key.NameField);
        else
            ini.WriteInteger(section, name, this->*key.IntField);
    }
}

void TDesignObj::FlattenTabs()
{
    // Equal start and end colours leave no gradient on the tabs. Reading and writing a design end
    // with this step; SetCustom by itself does not take it.
    EndTabColor = StartTabColor;
    EndTabInactivColor = StartTabInactivColor;
}

void InitDesignModule()
{
    for (TDesignObj *&design : DesignObjects) {
        // Makes a repeated call start afresh. Pointers obtained from DesignOf before such a call
        // are no longer valid.
        delete design;
        design = new TDesignObj;
    }
    GradientTitleBars = true;
    // The application object must already exist when this runs.
    Application->SetHintColor(kDesignHintColor);
}

void DoneDesignModule()
{
    for (TDesignObj *&design : DesignObjects) {
        delete design;
        // Cleared so that DesignOf returns null from now on and a second call has nothing to
        // delete.
        design = nullptr;
    }
}
