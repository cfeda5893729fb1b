#pragma once
// Design objects: the visual theme of one application module kind (fonts and colours of the
// main window's menu, tabs, toolbar, selectors and module switch, the data views, the view
// title and the window background, badge kinds, the chosen background picture). There is one
// object per TKvxModuleKind in DesignObjects; windows read their colours from the object of
// their module kind.
//
// A theme is a fixed preset (dark, light), one of eleven built-in schemes (3-13) held as ini
// text in memory, or read from a theme file: "DesignNew.ini" in the writable program folder
// (a section per program type, keys per module word) or any other ini file named by its full
// path (docs/formats/design-ini.md). Colours are stored in decimal.

#include "framework/base/KvxCtrl32Global.h"
#include "platform/toolkit/Graphics.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TCustomIniFile;
class TMemIniFile;

// The framework's program type; it selects the theme section's module letter and the
// picture key's suffix. Nothing in this system assigns it.
extern int ProgramType;
// The painted title bars draw gradients while this is on (set at start-up).
extern bool GradientTitleBars;
// The application's hint colour, set at start-up.
inline constexpr TColor kDesignHintColor = 0xE6E2D9;
// The theme file of the writable program folder.
inline constexpr QLatin1StringView kThemeFile("DesignNew.ini");

// Built-in theme kinds: 0 dark, 1 light, 2 read from the file, 3-13 built-in schemes.
inline constexpr int kTipDark = 0;
inline constexpr int kTipLight = 1;
inline constexpr int kTipFromFile = 2;
inline constexpr int kFirstScheme = 3;
inline constexpr int kLastScheme = 13;

class TDesignObj
{
public:
    TDesignObj();
    ~TDesignObj();
    TDesignObj(const TDesignObj &) = delete;
    TDesignObj &operator=(const TDesignObj &) = delete;

    // The module letter of the theme section: worked out from ProgramType when it is not yet
    // known ("?"); a type without a letter gives the empty text, kept until the next read or
    // write asks again.
    QString Modul();

    void SetDark();
    void SetLight();
    // Loads built-in scheme aTip (3-13; 11-13 hold no keys, so every value is its default).
    // Unless isDesignState, the scheme keeps the ABO_Invisible of kind's design object and
    // takes user, toolbar switches and picture from the scheme.
    void SetCustom(TKvxModuleKind kind, int aTip, bool isDesignState);
    // Reads a theme: "DesignNew.ini" (any letter case) in the writable program folder, with
    // the section of the program type and the keys of kind; any other name is a full path,
    // read with section "KXQ_DESIGN" and the keys of DATE. A missing file reads as empty.
    void ReadDesignValues(TKvxModuleKind kind, const QString &designName);
    // Writes the theme into the same file and section, keeping what else the file holds; the
    // colour and font keys only for a theme read from the file (TipDesign 2).
    void WriteDesignValues(TKvxModuleKind kind, const QString &designName);
    // Chooses theme kind aTip and loads it; an empty aCustomDesign names "DesignNew.ini".
    void SetDesignValues(int aTip, TKvxModuleKind kind, const QString &aCustomDesign);

    // The file being read or written; exists only during a read or write.
    std::unique_ptr<TMemIniFile> IniFile;
    int64_t Cfg_UserID = 0;
    QString fModul = QStringLiteral("?");
    QString Cfg_sUser;
    bool NewEntry = false;
    int BOriz = 0;
    int BVert = 0;
    int TipDesign = kTipDark;
    int TipTitleBAR = 0;
    // The background picture's file name in "FUNDAL"; "?" for the default picture.
    QString sBMP;
    TColor MarginColor = 0;
    TColor ViewSelColor = 0;
    TColor ClaimModuleFontColor = 0;
    TColor LUsersFontColor = 0;
    int ABO_Invisible = 0;
    TColor MainMenuFontColor = 0;
    QString MainMenuFontName;
    int MainMenuFontBold = 0;
    int MainMenuFontSIZE = 0;
    TColor TabFontColor = 0;
    QString TabFontNAME;
    int TabFontBOLD = 0;
    int TabFontSIZE = 0;
    TColor TabInactivFontColor = 0;
    TColor BaraColor = 0;
    TColor ButoaneBaraColor = 0;
    TColor BaraMenuFontColor = 0;
    QString BaraMenuFontName;
    int BaraMenuFontBold = 0;
    int BaraMenuFontSIZE = 0;
    TColor MainMenuSelFontColor = 0;
    TColor SubMenuColor = 0;
    TColor SubMenuFontColor = 0;
    TColor SubMenuSelColor = 0;
    TColor SubMenuSelFontColor = 0;
    int TipBulinaF = 0;
    int TipBulinaD = 0;
    // A switch kept in a colour field: inactive tabs matched to the theme (1).
    TColor InactiveAsort = 0;
    TColor StartBkColor = 0;
    TColor EndBkColor = 0;
    TColor ViewColor = 0;
    TColor ViewGColor = 0;
    TColor StartVTitleColor = 0;
    TColor EndVTitleColor = 0;
    TColor VTitleFontColor = 0;
    QString VTitleFontName;
    int VTitleFontSIZE = 0;
    int VTitleFontBold = 0;
    QString FirmaLunaFontName;
    QString ModulFontName;
    int FirmaLunaFontSIZE = 0;
    int ModulFontSIZE = 0;
    TColor FirmaLunaFontColor = 0;
    int FirmaLunaFontBold = 0;
    TColor FirmaLunaSelFontColor = 0;
    int FirmaLunaSelFontBold = 0;
    TColor ModulFontColor = 0;
    int ModulFontBold = 0;
    TColor ModulSelFontColor = 0;
    int ModulSelFontBold = 0;
    // Tab gradients are always flat: the end colours follow the start colours after a read.
    TColor StartTabColor = 0;
    TColor EndTabColor = 0;
    TColor StartTabInactivColor = 0;
    TColor EndTabInactivColor = 0;
    TColor BFColor = 0;
    TColor BFFColor = 0;
    TColor BDColor = 0;
    TColor BDFColor = 0;
    TColor SubunitFColor = 0;
    TColor UserFColor = 0;
    // The program's folder, ending in a separator.
    QString DesignPath;
    int Tip = 0;

private:
    // Reads every key of the theme table; ltitFontDefault is the default of the
    // view title's font colour, which differs between a theme file and a built-in scheme.
    void ReadThemeKeys(TCustomIniFile &ini, const QString &section, const QString &word,
                       TKvxModuleKind kind, TColor ltitFontDefault);
    void WriteThemeKeys(TCustomIniFile &ini, const QString &section, const QString &word);
    void FlattenTabs();
};

// The six themes, indexed by TKvxModuleKind; made and freed by the design module.
inline constexpr int kDesignObjectCount = 6;
extern std::array<TDesignObj *, kDesignObjectCount> DesignObjects;
// The kind's theme; null for a kind outside the six or while the design module has none.
TDesignObj *DesignOf(TKvxModuleKind kind);

// Reads the form colour palette of the title bar (FormsPalette) from FormsPaletteFileName();
// a key that is missing or not a number keeps that cell's built-in colour.
void ReadFormsPalette();

// Start-up: the six design objects in the dark preset, GradientTitleBars on and the
// application's hint colour; shut-down frees the objects and leaves the entries empty.
void InitDesignModule();
void DoneDesignModule();
// Appends the design module to FrameworkInit's list.
