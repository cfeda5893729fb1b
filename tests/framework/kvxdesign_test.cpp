// Design objects: the presets, the built-in schemes, theme files read and written, the choice
// of a theme kind, the form colour palette and the start-up of the six objects.

#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

// Ties a member's name to a pointer to it, so that one loop can fill or compare many fields and
// still say which one differs. Colours fit as well, because they are stored as int.
struct TIntField
{
    const char *Name;
    int TDesignObj::*Field;
};
struct TNameField
{
    const char *Name;
    QString TDesignObj::*Field;
};
// Builds the text and the member pointer from the same word, so a failure message cannot name a
// different field from the one compared.
#define KX_FIELD(name)                                                                             \
    {                                                                                              \
#name, &TDesignObj::name                                                                   \
    }

// Every number a theme read from a file sets.
constexpr TIntField kThemeInts[] = {
    KX_FIELD(MainMenuFontBold),
    KX_FIELD(MainMenuFontSIZE),
    KX_FIELD(MainMenuFontColor),
    KX_FIELD(MainMenuSelFontColor),
    KX_FIELD(FirmaLunaFontColor),
    KX_FIELD(FirmaLunaSelFontColor),
    KX_FIELD(ModulFontColor),
    KX_FIELD(ModulSelFontColor),
    KX_FIELD(FirmaLunaFontBold),
    KX_FIELD(ModulFontBold),
    KX_FIELD(FirmaLunaFontSIZE),
    KX_FIELD(ModulFontSIZE),
    KX_FIELD(SubMenuColor),
    KX_FIELD(SubMenuSelColor),
    KX_FIELD(SubMenuFontColor),
    KX_FIELD(SubMenuSelFontColor),
    KX_FIELD(BaraColor),
    KX_FIELD(ButoaneBaraColor),
    KX_FIELD(BaraMenuFontColor),
    KX_FIELD(BaraMenuFontBold),
    KX_FIELD(BaraMenuFontSIZE),
    KX_FIELD(TabFontBOLD),
    KX_FIELD(TabFontSIZE),
    KX_FIELD(TabFontColor),
    KX_FIELD(ClaimModuleFontColor),
    KX_FIELD(LUsersFontColor),
    KX_FIELD(InactiveAsort),
    KX_FIELD(TipBulinaF),
    KX_FIELD(TipBulinaD),
    KX_FIELD(StartTabColor),
    KX_FIELD(EndTabColor),
    KX_FIELD(ViewSelColor),
    KX_FIELD(ViewColor),
    KX_FIELD(ViewGColor),
    KX_FIELD(StartVTitleColor),
    KX_FIELD(EndVTitleColor),
    KX_FIELD(VTitleFontColor),
    KX_FIELD(VTitleFontSIZE),
    KX_FIELD(VTitleFontBold),
    KX_FIELD(StartTabInactivColor),
    KX_FIELD(EndTabInactivColor),
    KX_FIELD(BFColor),
    KX_FIELD(BFFColor),
    KX_FIELD(BDColor),
    KX_FIELD(BDFColor),
    KX_FIELD(SubunitFColor),
    KX_FIELD(UserFColor),
    KX_FIELD(TabInactivFontColor),
    KX_FIELD(StartBkColor),
    KX_FIELD(EndBkColor),
    KX_FIELD(TipTitleBAR),
    KX_FIELD(ABO_Invisible),
    KX_FIELD(BOriz),
    KX_FIELD(BVert),
    KX_FIELD(TipDesign),
};
// The text fields a theme sets. A field added to the theme reader and writer has to be added to
// one of these two tables, or the comparison of themes will not notice it.
constexpr TNameField kThemeNames[] = {
    KX_FIELD(MainMenuFontName),  KX_FIELD(TabFontNAME),
    KX_FIELD(BaraMenuFontName),  KX_FIELD(VTitleFontName),
    KX_FIELD(FirmaLunaFontName), KX_FIELD(ModulFontName),
    KX_FIELD(Cfg_sUser),         KX_FIELD(sBMP),
};
#undef KX_FIELD

void ExpectSameTheme(const TDesignObj &actual, const TDesignObj &expected)
{
    for (const TIntField &f : kThemeInts)
        EXPECT_EQ(actual.*f.Field, expected.*f.Field) << f.Name;
    for (const TNameField &f : kThemeNames)
        EXPECT_EQ(actual.*f.Field, expected.*f.Field) << f.Name;
}

// Gives each test an empty temporary program folder, program type 0 and no module design objects.
// Files named without a path are then looked up in that folder, never beside the real program.
class DesignTest : public testing::Test
{
protected:
    // The tests start without the modules' design objects, which suites before them may have
    // left, and give them back as they were.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path());
        ProgramType = 0;
        // The objects are taken out of the global array and not deleted, so the pointers can be
        // put back unchanged later.
        SavedObjects = std::exchange(DesignObjects, {});
    }
    void TearDown() override
    {
        ProgramType = 0;
        SetProgramFolder(QString());
        // Only objects that the test itself put there are still in the array, so they are freed
        // before the saved ones return. A test that frees one on its own must also set its slot to
        // null.
        for (TDesignObj *design : DesignObjects)
            delete design;
        DesignObjects = SavedObjects;
    }
    QString Path(const QString &name) const { return Folder.filePath(name); }
    void WriteFile(const QString &name, const QStringList &lines) const
    {
        // Lines are joined with CRLF and the last one gets no line end, so the reader also has to
        // cope with a file that stops without one.
        AtomicWriteFile(Path(name), lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    QString ReadFile(const QString &name) const { return ReadTextFile(Path(name)); }

    QTemporaryDir Folder;
    std::array<TDesignObj *, kDesignObjectCount> SavedObjects{};
};

TEST_F(DesignTest, NewObjectIsDarkAndPresetsKeepTheUsersChoices)
{
    TDesignObj d;
    EXPECT_EQ(d.TipDesign, 0);
    // The question mark means that the module letter has not been worked out yet.
    EXPECT_EQ(d.fModul, u"?");
    EXPECT_EQ(d.DesignPath, ProgramFolder());
    // Each row holds one field with its value in the dark and in the light preset. The two always
    // differ, so a preset that forgot the field would be caught.
    const struct
    {
        const char *Name;
        int TDesignObj::*Field;
        int Dark;
        int Light;
    } cases[] = {
        {"TipTitleBAR", &TDesignObj::TipTitleBAR, 0, 1},
        {"BDColor", &TDesignObj::BDColor, 0x4C4C4C, 0x9C9C9D},
        {"MainMenuFontColor", &TDesignObj::MainMenuFontColor, 0x949494, 0},
        {"SubMenuSelFontColor", &TDesignObj::SubMenuSelFontColor, 0, 0xBEBEBE},
        {"ModulSelFontColor", &TDesignObj::ModulSelFontColor, 0xEFAE00, 0xC89200},
        {"ButoaneBaraColor", &TDesignObj::ButoaneBaraColor, 0x6C6C6C, 0xC9C9C9},
        {"TabInactivFontColor", &TDesignObj::TabInactivFontColor, 0x696969, 0x666666},
        {"EndTabColor", &TDesignObj::EndTabColor, 0x414141, 0xCCCCCC},
        {"StartTabInactivColor", &TDesignObj::StartTabInactivColor, 0x343434, 0xA3A3A3},
        {"EndVTitleColor", &TDesignObj::EndVTitleColor, 0x414141, 0xCCCCCC},
        {"VTitleFontColor", &TDesignObj::VTitleFontColor, 0xFFFFFF, 0},
        {"StartBkColor", &TDesignObj::StartBkColor, 0x5E5E5E, 0xB7B7B7},
        {"EndBkColor", &TDesignObj::EndBkColor, 0x5E5E5E, 0xB7B7B7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.*c.Field, c.Dark) << c.Name;
    EXPECT_EQ(d.VTitleFontName, u"Tahoma");

    // The light preset leaves the view colours and what the user chose alone.
    d.ViewColor = 0x123456;
    d.TipDesign = 7;
    d.sBMP = QStringLiteral("a.bmp");
    d.ABO_Invisible = 1;
    d.BVert = 1;
    // SetLight changes the colours but leaves the kind, the picture and the board options. It also
    // leaves ViewColor, which only the dark preset puts back to 0xB1AC81.
    d.SetLight();
    for (const auto &c : cases)
        EXPECT_EQ(d.*c.Field, c.Light) << c.Name;
    EXPECT_EQ(d.ViewColor, 0x123456);
    EXPECT_EQ(d.TipDesign, 7);
    EXPECT_EQ(d.sBMP, u"a.bmp");
    EXPECT_EQ(d.ABO_Invisible, 1);
    EXPECT_EQ(d.BVert, 1);
    d.SetDark();
    EXPECT_EQ(d.ViewColor, 0xB1AC81);
}

// The letter is worked out on the first call and then kept, even when it is empty, so a later
// change of the program type goes unseen. Reading a theme works it out afresh, which here turns
// the empty letter into "s".
TEST_F(DesignTest, ModuleLetterFollowsTheProgramTypeUntilTheNextRead)
{
    const struct
    {
        int Type;
        const char *Letter;
    } cases[] = {{0, "s"}, {1, ""}, {2, "x"}, {5, "w"}, {6, "q"}, {7, ""}, {-1, ""}};
    for (const auto &c : cases) {
        ProgramType = c.Type;
        TDesignObj d;
        EXPECT_EQ(d.Modul(), QString::fromLatin1(c.Letter)) << c.Type;
    }
    ProgramType = 1;
    TDesignObj d;
    EXPECT_EQ(d.Modul(), u"");
    ProgramType = 0;
    EXPECT_EQ(d.Modul(), u"");
    d.ReadDesignValues(mDate, QStringLiteral("DesignNew.ini"));
    EXPECT_EQ(d.Modul(), u"s");
}

// The kind of theme named in "DesignNew.ini" decides whether the file's colours count.
TEST_F(DesignTest, ThemeFileKindChoosesWhatIsRead)
{
    // The columns are the kind written in the file, the kind the object ends with, whether the
    // module counted as new, and two colours that tell the source apart: 111 and 222 can only come
    // from the file.
    const struct
    {
        const char *Tip; // nullptr: no such key
        int TipDesign;
        bool NewEntry;
        TColor StartTab;
        TColor MenuFont;
    } cases[] = {
        {"7", 7, false, 13487565, 0},        // scheme 7, the file's colours ignored
        {"2", 2, false, 111, 222},           // the file's colours
        {"14", 14, false, 111, 222},         // no such scheme: the file's colours
        {"-1", 3, true, 7500402, 1},         // a module the file does not know: scheme 3
        {nullptr, 3, true, 7500402, 1},      // likewise
        {"0", 0, false, 0x414141, 0x949494}, // dark
        {"abc", 3, true, 7500402, 1},        // not a number: its default, -1
    };
    for (const auto &c : cases) {
        QStringList lines = {
            QStringLiteral("[KXQ_DESIGNs]"), QStringLiteral("COLOR_TABDATE_START=111"),
            QStringLiteral("COLOR_TABDATE_END=333"), QStringLiteral("COLOR_MENUFONT_DATE=222")};
        if (c.Tip)
            lines << QStringLiteral("TIPDESIGN_DATE=") + QString::fromLatin1(c.Tip);
        // The same file is overwritten for every case, so the last one, with the kind "abc", is
        // also what the mListe check after the loop reads.
        WriteFile(QStringLiteral("DesignNew.ini"), lines);
        TDesignObj d;
        d.ReadDesignValues(mDate, QStringLiteral("DesignNew.ini"));
        const QString label = QString::fromLatin1(c.Tip ? c.Tip : "none");
        EXPECT_EQ(d.TipDesign, c.TipDesign) << label.toStdString();
        EXPECT_EQ(d.NewEntry, c.NewEntry) << label.toStdString();
        EXPECT_EQ(d.StartTabColor, c.StartTab) << label.toStdString();
        // The file gives 333 as the end colour, yet the end follows the start. Reading makes both
        // tab gradients flat, whichever source the colours came from.
        EXPECT_EQ(d.EndTabColor, d.StartTabColor) << label.toStdString();
        EXPECT_EQ(d.EndTabInactivColor, d.StartTabInactivColor) << label.toStdString();
        EXPECT_EQ(d.MainMenuFontColor, c.MenuFont) << label.toStdString();
        EXPECT_FALSE(d.IniFile);
    }
    // The last file holds no kind for the mListe module: it starts on scheme 5.
    TDesignObj liste;
    // The file has no kind for this module, so the read takes its starting scheme, 5, where mDate
    // starts on 3.
    liste.ReadDesignValues(mListe, QStringLiteral("DesignNew.ini"));
    EXPECT_TRUE(liste.NewEntry);
    EXPECT_EQ(liste.TipDesign, 5);
    EXPECT_EQ(liste.StartTabColor, 16777215);
}

TEST_F(DesignTest, ThemeFileSectionAndKeysByNameAndModule)
{
    // "DesignNew.ini" in any letter case, also on disk: the program type's section and the
    // module's word.
    WriteFile(QStringLiteral("DESIGNNEW.INI"),
              {QStringLiteral("[KXQ_DESIGN]"), QStringLiteral("TIPDESIGN_LISTE=2"),
               QStringLiteral("COLOR_VIEW_LISTE=1"), QStringLiteral("[kxq_designs]"),
               QStringLiteral("tipdesign_liste=2"), QStringLiteral("COLOR_VIEW_LISTE=77"),
               QStringLiteral("COLOR_VIEW_DATE=88"), QStringLiteral("BMP_LISTESERV=x.bmp"),
               QStringLiteral("BMP_LISTE=y.bmp")});
    TDesignObj liste;
    liste.ReadDesignValues(mListe, QStringLiteral("designnew.ini"));
    EXPECT_EQ(liste.TipDesign, 2);
    // The value 77 stands under the section with the program type's letter. A result of 1 would
    // mean the plain section had been read, and 88 the other module's key.
    EXPECT_EQ(liste.ViewColor, 77);
    // For this program type the picture key ends in SERV, so x.bmp wins although BMP_LISTE is
    // there too.
    EXPECT_EQ(liste.sBMP, u"x.bmp");
    EXPECT_EQ(liste.TipTitleBAR, 1); // the default of the mListe module

    // Any other file: section "KXQ_DESIGN", keys of DATE for every module, no picture suffix,
    // and the object's own kind of theme.
    WriteFile(QStringLiteral("other.ini"),
              {QStringLiteral("[KXQ_DESIGN]"), QStringLiteral("TIPDESIGN_DATE=7"),
               QStringLiteral("COLOR_VIEW_DATE=99"), QStringLiteral("COLOR_VIEW_LISTE=1"),
               QStringLiteral("BMP_DATESERV=x.bmp"), QStringLiteral("BMP_DATE=y.bmp")});
    TDesignObj other;
    // The kind has to be set beforehand, because a file under another name does not supply it: its
    // TIPDESIGN_DATE=7 is ignored. Kind 2 is what makes the read take the file's colours.
    other.TipDesign = 2;
    other.ReadDesignValues(mListe, Path(QStringLiteral("other.ini")));
    EXPECT_EQ(other.TipDesign, 2);
    EXPECT_EQ(other.ViewColor, 99);
    EXPECT_EQ(other.sBMP, u"y.bmp");
    EXPECT_FALSE(other.NewEntry);

    TDesignObj dark;
    dark.ViewColor = 5;
    // With kind 0 the read applies the dark preset and ignores the file's colours, so neither the
    // old 5 nor the file's 99 is left.
    dark.ReadDesignValues(mDate, Path(QStringLiteral("other.ini")));
    EXPECT_EQ(dark.TipDesign, 0);
    EXPECT_EQ(dark.ViewColor, 0xB1AC81);
}

// A theme read from a file that holds nothing takes every key's default; some defaults follow
// values read before them, some differ for the mListe module, some are named colours.
TEST_F(DesignTest, MissingKeysAndBadNumbersTakeTheirDefaults)
{
    // The file holds a word where a number belongs, an empty number, two hexadecimal colours with
    // a $ sign and a name of 150 characters. The first two fall back to their defaults, the
    // colours are accepted, and the name is cut to 100.
    WriteFile(QStringLiteral("bad.ini"),
              {QStringLiteral("[KXQ_DESIGN]"), QStringLiteral("COLOR_VIEW_DATE=blue"),
               QStringLiteral("SIZE_TAB_DATE="), QStringLiteral("COLOR_TABDATE_START=$0A0B0C"),
               QStringLiteral("COLOR_TABDATE_END=$0A0B0C"),
               QStringLiteral("NAME_TAB_DATE=") + QString(150, u'N')});
    const struct
    {
        const char *File;
        TKvxModuleKind Kind;
        TColor Tab;
        TColor FLFont;
        TColor Background;
    } cases[] = {
        {"missing.ini", mDate, 0x976A28, 0x7F7F7F, 0xBFBFBF},
        {"missing.ini", mListe, 0xCCCCCC, 0, 0xB7B7B7},
        {"bad.ini", mDate, 0x0A0B0C, 0x7F7F7F, 0xBFBFBF},
    };
    for (const auto &c : cases) {
        TDesignObj d;
        // Without kind 2 the object would stay on the dark preset and no key default would be used
        // at all.
        d.TipDesign = 2;
        d.ReadDesignValues(c.Kind, Path(QString::fromLatin1(c.File)));
        SCOPED_TRACE(std::string(c.File) + (c.Kind == mListe ? " LISTE" : " DATE"));
        // The defaults form a chain: the view title takes the tab's start colour, the inactive tab
        // is that colour darkened by 5, and the inactive tab's font is derived from the inactive
        // tab. Changing how the first is read moves all the others.
        EXPECT_EQ(d.StartTabColor, c.Tab);
        EXPECT_EQ(d.StartVTitleColor, c.Tab);
        EXPECT_EQ(d.EndVTitleColor, c.Tab);
        EXPECT_EQ(d.StartTabInactivColor, DarkenColor(c.Tab, 5));
        EXPECT_EQ(d.TabInactivFontColor, EmphasizeColor(DarkenColor(c.Tab, 5), 20, 2));
        EXPECT_EQ(d.FirmaLunaFontColor, c.FLFont);
        EXPECT_EQ(d.StartBkColor, c.Background);
        EXPECT_EQ(d.MainMenuSelFontColor, clMenuTracking);
        EXPECT_EQ(d.BaraColor, clPaper);
        EXPECT_EQ(d.ButoaneBaraColor, cl3);
        EXPECT_EQ(d.BDColor, cl1);
        EXPECT_EQ(d.ViewColor, 0xB1AC81);
        EXPECT_EQ(d.TabFontSIZE, 10);
        EXPECT_EQ(d.VTitleFontColor, 0xFFFFFF);
        EXPECT_EQ(d.VTitleFontSIZE, 8);
        EXPECT_EQ(d.VTitleFontBold, 1);
        EXPECT_EQ(d.sBMP, u"?");
        // Only bad.ini, recognised by its first letter, holds the overlong name; the default name
        // has 6 characters.
        EXPECT_EQ(d.TabFontNAME.size(), c.File[0] == 'b' ? 100 : 6);
    }
}

TEST_F(DesignTest, ViewTitleSizeAndBoldComeFromEachOthersKeys)
{
    // The size is kept under the BOLD key and the bold flag under the SIZE key, so 12 comes out as
    // the size and 0 as not bold. Reading and writing share this pairing; altering one alone would
    // swap the two in existing files.
    WriteFile(QStringLiteral("t.ini"),
              {QStringLiteral("[KXQ_DESIGN]"), QStringLiteral("BOLD_LTITFONT_DATE=12"),
               QStringLiteral("SIZE_LTITFONT_DATE=0")});
    TDesignObj d;
    d.TipDesign = 2;
    d.ReadDesignValues(mDate, Path(QStringLiteral("t.ini")));
    EXPECT_EQ(d.VTitleFontSIZE, 12);
    EXPECT_EQ(d.VTitleFontBold, 0);

    d.VTitleFontSIZE = 14;
    d.WriteDesignValues(mDate, Path(QStringLiteral("w.ini")));
    const QString text = ReadFile(QStringLiteral("w.ini"));
    EXPECT_TRUE(text.contains(QStringLiteral("BOLD_LTITFONT_DATE=14\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SIZE_LTITFONT_DATE=0\r\n"))) << text.toStdString();
}

TEST_F(DesignTest, WrittenThemeReadsBackAndKeepsTheRestOfTheFile)
{
    WriteFile(QStringLiteral("DesignNew.ini"),
              {QStringLiteral("; kept"), QStringLiteral("[KXQ_DESIGNx]"),
               QStringLiteral("TIPDESIGN_LISTE=1"), QStringLiteral("[KXQ_DESIGNs]"),
               QStringLiteral("TIPDESIGN_DATE=0"), QStringLiteral("Extra=1")});
    TDesignObj source;
    // The numbers go up in steps of 7, starting with 1007, so no two fields hold the same value
    // and a key read into the wrong field shows up.
    int n = 1000;
    for (const TIntField &f : kThemeInts)
        source.*f.Field = n += 7;
    for (const TNameField &f : kThemeNames)
        source.*f.Field = QString::fromLatin1(f.Name) + u'X';
    // The loop has given the kind one of its running numbers. It must be 2 for the write to
    // include the colours and for the read to take them.
    source.TipDesign = 2;
    source.WriteDesignValues(mListe, QStringLiteral("DesignNew.ini"));
    EXPECT_FALSE(source.IniFile);
    // The end colours of tabs follow the start colours once written.
    EXPECT_EQ(source.EndTabColor, source.StartTabColor);
    EXPECT_EQ(source.EndTabInactivColor, source.StartTabInactivColor);

    TDesignObj read;
    read.ReadDesignValues(mListe, QStringLiteral("DesignNew.ini"));
    // Every listed field made the trip, with the keys of the mListe module and the section for the
    // program type.
    ExpectSameTheme(read, source);
    EXPECT_FALSE(read.NewEntry);

    const QString text = ReadFile(QStringLiteral("DesignNew.ini"));
    // The first four entries were in the file before and must survive: the comment, a section of
    // another program type, another module's kind and an unknown key. The others are keys the
    // write has added.
    for (const char *kept : {"; kept", "[KXQ_DESIGNx]\r\nTIPDESIGN_LISTE=1", "TIPDESIGN_DATE=0",
                             "Extra=1", "COLOR_TABLISTE_START=", "BMP_LISTESERV=sBMPX",
                             "COLOR_LTITFontLISTE=", "NAME_MODULFONT_LISTE="})
        EXPECT_TRUE(text.contains(QString::fromLatin1(kept), Qt::CaseInsensitive)) << kept;

    // Another kind of theme writes only the user's choices, no colours.
    TDesignObj scheme;
    scheme.TipDesign = 4;
    scheme.WriteDesignValues(mDate, Path(QStringLiteral("s.ini")));
    const QStringList lines =
        ReadFile(QStringLiteral("s.ini")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The whole file is compared, so the order of the keys counts as well. They carry the word
    // DATE, and the picture key has no suffix because this is not "DesignNew.ini".
    EXPECT_EQ(lines,
              (QStringList{"[KXQ_DESIGN]", "Cfg_User=", "ABO_Invisible_DATE=0", "BOriz_DATE=0",
                           "BVert_DATE=0", "BMP_DATE=", "TIPDESIGN_DATE=4"}));
}

TEST_F(DesignTest, WriteThatFailsMidwayKeepsWhatWasWritten)
{
    WriteFile(QStringLiteral("f.ini"), {QStringLiteral("[Other]"), QStringLiteral("A=1")});
    TDesignObj d;
    d.BOriz = 1;
    // The line break in the picture's name makes its write fail. BOriz comes earlier in the order
    // of writing, so it is already in the file, while nothing of the picture may be.
    d.sBMP = QStringLiteral("two\nlines.bmp");
    EXPECT_ANY_THROW(d.WriteDesignValues(mDate, Path(QStringLiteral("f.ini"))));
    // The file object must be let go on the failing path too, or the next read or write would
    // start with a stale one.
    EXPECT_FALSE(d.IniFile);
    const QString text = ReadFile(QStringLiteral("f.ini"));
    EXPECT_TRUE(text.contains(QStringLiteral("A=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("BOriz_DATE=1")));
    EXPECT_FALSE(text.contains(QStringLiteral("lines")));
}

TEST_F(DesignTest, BuiltInSchemes)
{
    // Scheme 10 names the file as its kind; its values, not the file's.
    TDesignObj ten;
    ten.ABO_Invisible = 1; // no design object of the kind exists: the object's own value stays
    // The last argument says whether the program is in design state; false lets the scheme set the
    // user's choices as well, here BOriz to 1.
    ten.SetCustom(mDate, 10, false);
    EXPECT_EQ(ten.TipDesign, 2);
    EXPECT_EQ(ten.ABO_Invisible, 1);
    EXPECT_EQ(ten.BOriz, 1);
    EXPECT_EQ(ten.TipBulinaF, 5);
    EXPECT_EQ(ten.TipBulinaD, 2);
    EXPECT_EQ(ten.ViewColor, 13029371);
    EXPECT_EQ(ten.FirmaLunaFontColor, 14608639);
    EXPECT_EQ(ten.TabInactivFontColor, 4406584);
    EXPECT_EQ(ten.sBMP, u"?");

    // Schemes 3-9 keep the object's kind; a scheme's unflattened tab gradient stays until a
    // read flattens it; a scheme without picture key for this program type gives "?".
    TDesignObj six;
    six.TipDesign = 6;
    six.sBMP = QStringLiteral("a.bmp");
    six.SetCustom(mDate, 6, false);
    EXPECT_EQ(six.TipDesign, 6);
    EXPECT_EQ(six.Cfg_sUser, u"Tamro");
    // SetCustom keeps the scheme's two different tab colours. The read below goes through the same
    // scheme and then sets the end colour to 11974326, the start colour.
    EXPECT_EQ(six.StartTabColor, 11974326);
    EXPECT_EQ(six.EndTabColor, 9408399);
    EXPECT_EQ(six.TipBulinaF, 4); // no such line in scheme 6: the default
    EXPECT_EQ(six.VTitleFontColor, 0);
    EXPECT_EQ(six.sBMP, u"?");
    WriteFile(QStringLiteral("DesignNew.ini"),
              {QStringLiteral("[KXQ_DESIGNs]"), QStringLiteral("TIPDESIGN_DATE=6")});
    six.ReadDesignValues(mDate, QStringLiteral("DesignNew.ini"));
    EXPECT_EQ(six.EndTabColor, 11974326);

    // The board's visibility is that of the kind's design object, whatever the scheme says.
    DesignObjects[mService] = new TDesignObj;
    // Schemes 3 and 9 are applied while this object holds first 1 and then 0, and the result
    // follows it both times. That rules out both the scheme's text and the target's own value as
    // the source.
    DesignObjects[mService]->ABO_Invisible = 1;
    TDesignObj nine;
    nine.SetCustom(mService, 3, false);
    EXPECT_EQ(nine.ABO_Invisible, 1);
    DesignObjects[mService]->ABO_Invisible = 0;
    nine.SetCustom(mService, 9, false);
    EXPECT_EQ(nine.ABO_Invisible, 0);
    // The slot is emptied after the delete because TearDown frees whatever the array still holds.
    delete DesignObjects[mService];
    DesignObjects[mService] = nullptr;

    // In design state the user's choices are not taken from the scheme.
    TDesignObj design;
    design.BOriz = 7;
    design.Cfg_sUser = QStringLiteral("me");
    // BOriz and the user name keep the values set just before, which a scheme applied outside
    // design state would have replaced.
    design.SetCustom(mDate, 7, true);
    EXPECT_EQ(design.BOriz, 7);
    EXPECT_EQ(design.Cfg_sUser, u"me");
    EXPECT_EQ(design.BVert, 0);
}

TEST_F(DesignTest, SchemesWithoutTextGiveTheDefaults)
{
    // A theme read from an empty file holds every key's default; scheme 12 the same, except
    // the view title's font colour and the kind.
    for (TKvxModuleKind kind : {mDate, mListe}) {
        TDesignObj expected;
        expected.TipDesign = 2;
        // The file does not exist, so with kind 2 each key falls back to its default for the
        // module; the two differences are then filled in by hand.
        expected.ReadDesignValues(kind, Path(QStringLiteral("none.ini")));
        expected.VTitleFontColor = 0;
        // Scheme 12 does not keep its own number: the object ends with kind 4 for mListe and 3 for
        // the other module.
        expected.TipDesign = kind == mListe ? 4 : 3;
        TDesignObj twelve;
        twelve.SetCustom(kind, 12, false);
        ExpectSameTheme(twelve, expected);
    }
}

TEST_F(DesignTest, ChoosingAThemeKind)
{
    WriteFile(QStringLiteral("DesignNew.ini"),
              {QStringLiteral("[KXQ_DESIGNs]"), QStringLiteral("TIPDESIGN_DATE=2"),
               QStringLiteral("COLOR_VIEW_DATE=42")});
    WriteFile(QStringLiteral("mine.ini"),
              {QStringLiteral("[KXQ_DESIGN]"), QStringLiteral("COLOR_VIEW_DATE=43")});
    // ViewColor starts at 5 and tells which path was taken: the dark preset sets it, the light one
    // leaves 5, kind 2 reads 42 from the default file or 43 from a named one, and scheme 4 brings
    // its own. Kind 12 ends as 3, while 20 has no scheme and changes only the kind.
    const struct
    {
        int Tip;
        const char *Name;
        int TipDesign;
        TColor View;
    } cases[] = {
        {0, "", 0, 0xB1AC81}, {1, "", 1, 0x5},       {2, "", 2, 42},    {2, "mine.ini", 2, 43},
        {4, "", 4, 13029371}, {12, "", 3, 0xB1AC81}, {20, "", 20, 0x5},
    };
    for (const auto &c : cases) {
        TDesignObj d;
        d.ViewColor = 5;
        // An empty name makes kind 2 read "DesignNew.ini" from the program folder.
        const QString name = *c.Name ? Path(QString::fromLatin1(c.Name)) : QString();
        d.SetDesignValues(c.Tip, mDate, name);
        EXPECT_EQ(d.TipDesign, c.TipDesign) << c.Tip << c.Name;
        EXPECT_EQ(d.ViewColor, c.View) << c.Tip << c.Name;
    }
}

TEST_F(DesignTest, FormsPaletteReadsTheSavedCellsFromAnyCurrentFolder)
{
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The current folder is moved away from the program folder, so finding the file proves that
    // the lookup does not depend on it.
    QDir::setCurrent(elsewhere.path());
    // Keys are row and column counted from 1, so 2.3 is the cell [1][2] and 3.1 the cell [2][0].
    // The word red is no number and leaves its cell at the default, a negative number is accepted,
    // and 4.1 changes nothing.
    WriteFile(QStringLiteral("design.ini"),
              {QStringLiteral("[KXQ_FORMS_PALETTE]"), QStringLiteral("2.3=255"),
               QStringLiteral("1.1=red"), QStringLiteral("3.1=-5"), QStringLiteral("4.1=9")});
    EXPECT_EQ(FormsPaletteFileName(), Path(QStringLiteral("design.ini")));
    // A cell is spoiled beforehand to show that reading starts from the defaults and does not
    // merely add to what is there.
    FormsPalette[0][0] = 1;
    ReadFormsPalette();
    TFormsPalette expected = kDefaultFormsPalette;
    expected[1][2] = 255;
    expected[2][0] = -5;
    EXPECT_EQ(FormsPalette, expected);

    QFile::remove(Path(QStringLiteral("design.ini")));
    ReadFormsPalette();
    EXPECT_EQ(FormsPalette, kDefaultFormsPalette);
    // With the file gone, the name comes back in capitals; while it existed, its own spelling on
    // disk was returned.
    EXPECT_EQ(FormsPaletteFileName(), Path(QStringLiteral("DESIGN.INI")));
    // The current folder belongs to the whole process, and the temporary one is deleted when the
    // test ends, so it is put back first.
    QDir::setCurrent(before);
}

TEST(DesignModule, MakesSixDarkThemesAndFreesThem)
{
    // The start-up changes the application's hint colour, which would otherwise stay changed for
    // later tests.
    const TColor hint = Application->HintColor();
    InitDesignModule();
    for (TDesignObj *d : DesignObjects) {
        // The check stops the test at an empty slot, since the next lines read through the
        // pointer.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TipDesign, 0);
        EXPECT_EQ(d->StartBkColor, 0x5E5E5E);
    }
    EXPECT_TRUE(GradientTitleBars);
    EXPECT_EQ(Application->HintColor(), 0xE6E2D9);
    DoneDesignModule();
    // The slots must be null after the shutdown and not just freed, because a non-null pointer is
    // taken for a living theme.
    for (TDesignObj *d : DesignObjects)
        EXPECT_EQ(d, nullptr);
    // The test puts the hint colour and the title bar switch back itself and does not count on the
    // shutdown to do so.
    Application->SetHintColor(hint);
    GradientTitleBars = false;
}

} // namespace
