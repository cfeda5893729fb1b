/*
 * Turns a built-in table into the ini text of one design scheme. Each row of kRows holds a key, or
 * a pair of keys, and one value per scheme, so a scheme is a column of the table and its text is
 * that column read from top to bottom. DesignSchemeLines picks the column, passes over rows with
 * no value there, and puts the caller's theme kind in place of the kCurrent marker. The table is
 * constant and the list is built afresh on each call, so calls share no changing state.
 */
#include "framework/controls/KvxDesignSchemes.h"

#include <QString>

#include <array>

namespace {

// Sets the width of a row and the bound that DesignSchemeLines checks its column against. Raising
// it adds a column: rows built by Same fill it on their own, while rows written out value by value
// leave it nullptr, which reads as a missing line and raises no compile error.
constexpr int kSchemeCount = 8; // schemes 3 to 10
// The value a scheme takes from the design object: its current theme kind.
constexpr const char *kCurrent = "@";

using TRowValues = std::array<const char *, kSchemeCount>;

// Values goes by position, entry 0 for scheme 3 up to entry 7 for scheme 10, so the order within a
// row decides which scheme gets a value. BMP_DATE and BMP_DATERAC fill each other's gaps: schemes
// 5, 7 and 8 have the second, the other five the first.
struct TSchemeRow
{
    // One key, or two that take the same value.
    const char *Key;
    // nullptr when the row has one key. It is still written out in such rows, because the values
    // come after it in the initialiser.
    const char *SecondKey;
    // Per scheme; nullptr: the scheme has no such line.
    TRowValues Values;
};

// Gives all schemes one value. It is constexpr so that kRows can stay a compile-time constant, and
// it keeps the pointer rather than a copy of the text, so the argument must live as long as the
// table, as a string literal does.
constexpr TRowValues Same(const char *value)
{
    TRowValues values{};
    values.fill(value);
    return values;
}

// Scheme columns: 3, 4, 5, 6, 7, 8, 9, 10.
constexpr TSchemeRow kRows[] = {
    {"Cfg_User", nullptr, {"", "", "", "Tamro", "Master", "Master", "Tamro", ""}},
    {"ABO_Invisible_DATE", nullptr, {"0", "0", "0", "0", "0", "0", "1", "0"}},
    {"BOriz_DATE", nullptr, {"1", "0", "1", "0", "0", "0", "0", "1"}},
    {"BVert_DATE", nullptr, {"0", "0", "0", "0", "1", "1", "0", "0"}},
    {"BMP_DATE", nullptr, {"?", "?", nullptr, "?", nullptr, nullptr, "?", "?"}},
    {"BMP_DATERAC", nullptr, {nullptr, nullptr, "?", nullptr, "?", "?", nullptr, nullptr}},
    {"TIPDESIGN_DATE",
     nullptr,
     {kCurrent, kCurrent, kCurrent, kCurrent, kCurrent, kCurrent, kCurrent, "2"}},
    {"TITLEBAR_DATE", nullptr, {"1", "0", "0", "1", "0", "0", "1", "0"}},
    {"COLOR_FLFontDATE", nullptr, {"1", "0", "1", "0", "1", "13624039", "0", "14608639"}},
    {"COLOR_FLSELFontDATE",
     nullptr,
     {"16777215", "16777215", "16777215", "13144576", "4342527", "4342527", "13144576",
      "16777215"}},
    {"COLOR_MODULFontDATE",
     nullptr,
     {"15047949", "15047949", "13676718", "0", "4179448", "4179448", "0", "9084407"}},
    {"COLOR_ModulSELFontDATE",
     nullptr,
     {"15707648", "15707648", "15707648", "13144576", "4342527", "4342527", "13144576",
      "16777215"}},
    {"BOLD_FLFONT_DATE", nullptr, {"1", "1", "1", "1", "1", "0", "1", "0"}},
    {"BOLD_MODULFONT_DATE", nullptr, {"1", "1", "1", "1", "0", "0", "1", "1"}},
    {"NAME_FLFONT_DATE", "NAME_MODULFONT_DATE", Same("Tahoma")},
    {"SIZE_FLFONT_DATE", "SIZE_ModulFONT_DATE", Same("8")},
    {"NAME_MENUFONT_DATE", nullptr, Same("Tahoma")},
    {"BOLD_MENUFONT_DATE", nullptr, {"1", "1", "1", "0", "1", "1", "1", "1"}},
    {"SIZE_MENUFONT_DATE", nullptr, Same("8")},
    {"COLOR_MENUFONT_DATE", nullptr, {"1", "1", "1", "0", "0", "1", "16777215", "1"}},
    {"NAME_TAB_DATE", nullptr, Same("Tahoma")},
    {"BOLD_TAB_DATE", nullptr, Same("1")},
    {"SIZE_TAB_DATE", nullptr, {"8", "8", "8", "8", "8", "8", "10", "8"}},
    {"COLOR_TAB_DATE",
     nullptr,
     {"14590721", "16777215", "14590721", "16777215", "7767951", "15134962", "0", "1"}},
    {"COLOR_TABINACTIV_DATE",
     nullptr,
     {"16777215", "1", "16777215", "6710886", "0", "13624039", "14145495", "4406584"}},
    {"COLOR_MODULE_DATE",
     nullptr,
     {"0", "8553090", "0", "8553090", "16777215", "16777215", "4013373", "8553090"}},
    {"COLOR_ACTIVI_DATE",
     nullptr,
     {"0", "8553090", "0", "8553090", "16777215", "16777215", "4079166", "8553090"}},
    {"COLOR_TABASORT_DATE", nullptr, Same("1")},
    {"TipBulinaF_DATE", nullptr, {"4", "4", "4", nullptr, "4", "4", nullptr, "5"}},
    {"TipBulinaD_DATE", nullptr, {"0", "0", "0", nullptr, "0", "0", nullptr, "2"}},
    {"COLOR_DATE_START",
     nullptr,
     {"8289918", "9079434", "14804970", "13027014", "11645361", "10003883", "10132122",
      "14935011"}},
    {"COLOR_DATE_END",
     nullptr,
     {"6052956", "10790052", "11780040", "4473924", "13624039", "10466235", "10132122",
      "13357543"}},
    {"COLOR_TABDATE_START",
     nullptr,
     {"7500402", "9934743", "16777215", "11974326", "13487565", "9943238", "7971824", "13029371"}},
    {"COLOR_TABDATE_END",
     nullptr,
     {"7500402", "9934743", "16777215", "9408399", "13487565", "9943238", "7971824", "13029371"}},
    {"COLOR_TABINACTIVDATE_START",
     nullptr,
     {"15047949", "12950682", "15047949", "10724259", "7971824", "6710886", "10724259", "9084407"}},
    {"COLOR_TABINACTIVDATE_END",
     nullptr,
     {"15047949", "15134962", "15047949", "10724259", "7971824", "6710886", "10724259", "9084407"}},
    {"COLOR_MENUSELFONT_DATE",
     nullptr,
     {"3573502", "4633081", "3573502", "13144576", "255", "13624039", "723723", "4633081"}},
    {"COLOR_SUBMENU_DATE",
     nullptr,
     {"13619151", "4934475", "13619151", "4934475", "16777215", "16777215", "4934475", "13619151"}},
    {"COLOR_SUBMENUSEL_DATE",
     nullptr,
     {"15724527", "1447446", "15724527", "1447446", "0", "0", "1447446", "15724527"}},
    {"COLOR_SUBMENUFONT_DATE",
     nullptr,
     {"0", "12500670", "0", "12500670", "0", "0", "12500670", "0"}},
    {"COLOR_SUBMENUSELFONT_DATE",
     nullptr,
     {"0", "12500670", "0", "12500670", "8454143", "8454143", "12500670", "0"}},
    {"COLOR_LTITDATE_START",
     "COLOR_LTITDATE_END",
     {"14590721", "13421772", "14590721", "16777215", "12632256", "12632256", "16777215",
      "13421772"}},
    {"COLOR_LTITFontDATE", nullptr, {"16777215", "1", "16777215", "0", "0", "0", "0", "1"}},
    {"NAME_LTITFONT_DATE", nullptr, Same("Tahoma")},
    {"BOLD_LTITFONT_DATE", nullptr, Same("8")},
    {"SIZE_LTITFONT_DATE", nullptr, Same("1")},
    {"BFColorDATE_START",
     nullptr,
     {"11974326", "11974326", "11974326", "7500402", "11974326", "11974326", "10461087",
      "11974326"}},
    {"BFFColorDATE_START",
     nullptr,
     {"16777215", "16777215", "16777215", "16777215", "16777215", "16777215", "4868424",
      "16777215"}},
    {"BDColorDATE_START",
     nullptr,
     {"10263709", "10263709", "10263709", "5000268", "10263709", "10263709", "9539985",
      "10263709"}},
    {"BDFColorDATE_START", nullptr, Same("16777215")},
    {"SubunitFColorDATE_START", nullptr, {"0", "13624039", "0", "0", "0", "0", "0", "13624039"}},
    {"UserFColorDATE_START", nullptr, Same("0")},
    {"COLOR_BARA_DATE",
     nullptr,
     {"8289918", "9079434", "15527148", "13816530", "13816530", "9943238", "9605778", "13357543"}},
    {"COLOR_BUTBARA_DATE",
     nullptr,
     {"9079434", "9934743", "15527148", "13224393", "12632256", "10466235", "9539985", "14870257"}},
    {"COLOR_BARAFONT_DATE", nullptr, {"0", "1", "0", "7829367", "0", "0", "4671303", "1"}},
    {"BOLD_BARA_DATE", nullptr, {"1", "0", "1", "1", "1", "1", "1", "0"}},
    {"SIZE_BARA_DATE", nullptr, Same("8")},
    {"NAME_BARA_DATE", nullptr, Same("Tahoma")},
    {"COLOR_VIEW_DATE",
     nullptr,
     {nullptr, "13029371", nullptr, nullptr, nullptr, "7767951", nullptr, "13029371"}},
};

} // namespace

QStringList DesignSchemeLines(int aTip, int currentTip)
{
    const int column = aTip - 3;
    // Scheme 3 is column 0 and scheme 10 is column 7; 2 gives -1 and 11 gives 8, and both must be
    // turned away here, before the column indexes a row.
    if (column < 0 || column >= kSchemeCount)
        return {};
    QStringList lines{QStringLiteral("[KXQ_DESIGN]")};
    for (const TSchemeRow &row : kRows) {
        const char *value = row.Values[column];
        // A missing value leaves the key out altogether: COLOR_VIEW_DATE appears for schemes 4, 8
        // and 10 alone.
        if (!value)
            continue;
        // Compares addresses, not characters, so a row that wants the current theme kind must name
        // kCurrent itself and not spell out its text. With currentTip 7, scheme 3 gets
        // "TIPDESIGN_DATE=7", while scheme 10 gets its fixed "TIPDESIGN_DATE=2".
        const QString text =
            value == kCurrent ? QString::number(currentTip) : QString::fromLatin1(value);
        lines << QString::fromLatin1(row.Key) + u'=' + text;
        // The second key follows directly with the same text, as in "SIZE_FLFONT_DATE=8" and then
        // "SIZE_ModulFONT_DATE=8".
        if (row.SecondKey)
            lines << QString::fromLatin1(row.SecondKey) + u'=' + text;
    }
    return lines;
}
