#include "framework/controls/KvxButtonKinds.h"

namespace {

// Widths by kind range; the ranges together cover the 108 rows.
int DefaultWidth(int kind)
{
    if (kind <= 3)
        return 42;
    if (kind <= 11)
        return 70;
    if (kind <= 24)
        return 90;
    if (kind == 25)
        return 42;
    if (kind <= 59)
        return 45;
    if (kind <= 61)
        return 90;
    if (kind <= 92)
        return 45;
    return 24;
}

struct KindText
{
    const char *caption;
    TModalResult modalResult;
    const char *name;
};

// clang-format off
constexpr std::array<KindText, KvxDefaultedKindCount> kKindTexts = {{
    {"f", mrNone, "BFirst"}, {"&p", mrNone, "BPrior"}, {"&u", mrNone, "BNext"},
    {"", mrNone, "BLast"}, {"&Adaug", mrNone, "BAdd"}, {"&Sterg", mrNone, "BDelete"},
    {"&Jurnal", mrNone, "BRecord"}, {"&w", mrNone, "BView"}, {"&Listare", mrNone, "BPrint"},
    {"O&K", mrOk, "BOk"}, {"&Renunt", mrCancel, "BCancel"}, {"S&faturi", mrNone, "BHelp"},
    {"", mrNone, "BCustom"}, {"&Da", mrYes, "BYes"}, {"&Nu", mrNo, "BNo"},
    {"I&esire", mrCancel, "BExit"}, {"&Abandon", mrAbort, "BAbandon"},
    {"&Retry", mrRetry, "BRetry"}, {"&Ignora", mrIgnore, "BIgnore"}, {"&Toate", mrAll, "BAll"},
    {"&Modific", mrNone, "BEdit"}, {"Analiti&c", mrNone, "BAnalitic"},
    {"&Detalii", mrNone, "BDetalii"}, {"Norv&ik", mrNone, "BNorvik"},
    {"Salve&z", mrNone, "BSave"}, {"", mrNone, "BPlus"}, {"", mrNone, "BUnelte"},
    {"", mrNone, "BConfig"}, {"", mrNone, "BStoc"}, {"", mrNone, "BSold"},
    {"", mrNone, "BIntr"}, {"", mrNone, "BTransf"}, {"", mrNone, "BIes"},
    {"", mrNone, "BBani"}, {"E&Mail", mrNone, "BMail"}, {"", mrNone, "BBigExit"},
    {"", mrNone, "BPlusAdd"}, {"", mrNone, "BMinusDel"}, {"", mrNone, "BFirstPag"},
    {"", mrNone, "BLastPag"}, {"", mrNone, "BNextPag"}, {"", mrNone, "BPrevPag"},
    {"", mrNone, "BnPrev"}, {"", mrNone, "BnNext"}, {"", mrNone, "BFind"},
    {"", mrNone, "BFindNext"}, {"", mrNone, "BGrafic"}, {"", mrNone, "BsaveAs"},
    {"", mrNone, "BAddMic"}, {"", mrNone, "BDetaliiMic"}, {"", mrNone, "BDeleteMic"},
    {"", mrNone, "BFoaie"}, {"", mrNone, "BSplit"}, {"", mrNone, "BCeas"},
    {"", mrNone, "BBlueClose"}, {"", mrNone, "BBlueSearch"}, {"", mrNone, "BBlueAdd"},
    {"", mrNone, "BBlueDetalii"}, {"", mrNone, "BBlueEkiv"}, {"", mrNone, "BBlueInfo"},
    {"Toate=DA", mrYesToAll, "BAllYes"}, {"Toate=NU", mrNoToAll, "BAllNo"},
    {"", mrNone, "BSagLeft"}, {"", mrNone, "BSagRight"}, {"", mrNone, "BSagDown"},
    {"", mrNone, "BSagUp"}, {"", mrNone, "BCodBare"}, {"", mrNone, "BBalanta"},
    {"", mrNone, "BGuys"}, {"", mrNone, "BSemafor"}, {"", mrNone, "BLupa"},
    {"", mrNone, "BDiskIn"}, {"", mrNone, "BDiskOut"}, {"", mrNone, "BDocStar"},
    {"", mrNone, "BCertif"}, {"", mrNone, "BContract"}, {"", mrNone, "BDocIn"},
    {"", mrNone, "BSuport"}, {"", mrNone, "BSubunit"}, {"", mrNone, "BFileIn"},
    {"", mrNone, "BFileOut"}, {"", mrNone, "Clasif"}, {"", mrNone, "FilesBlue"},
    {"", mrNone, "Tools"}, {"", mrNone, "Angrenaj"}, {"", mrNone, "Blocaj"},
    {"", mrNone, "Keie"}, {"", mrNone, "Steag"}, {"", mrNone, "Blitz"},
    {"", mrNone, "Clock"}, {"", mrNone, "Dosare"}, {"", mrNone, "Expert"},
    {"", mrNone, "Rubic"}, {"", mrNone, "BluePlay"}, {"", mrNone, "BlueRec"},
    {"", mrNone, "BConstante"}, {"", mrNone, "BMainExit"}, {"", mrNone, "BExitMic"},
    {"", mrNone, "BWord"}, {"", mrNone, "BExcel"}, {"", mrNone, "Pivot"},
    {"", mrNone, "Suplim"}, {"", mrNone, "Color1"}, {"", mrNone, "Color2"},
    {"", mrNone, "Lupa1"}, {"", mrNone, "Etaj"}, {"", mrNone, "Pie"}, {"", mrNone, "X1"},
}};
// clang-format on

std::array<TKvxBtnInfo, KvxDefaultedKindCount> MakeDefaults()
{
    std::array<TKvxBtnInfo, KvxDefaultedKindCount> rows;
    for (int i = 0; i < KvxDefaultedKindCount; ++i) {
        const KindText &t = kKindTexts[i];
        rows[i] = {QString::fromUtf8(t.caption), t.modalResult, DefaultWidth(i),
                   QString::fromUtf8(t.name)};
    }
    return rows;
}

constexpr std::array<int, KvxDefaultedKindCount> MakeTouchIcons()
{
    std::array<int, KvxDefaultedKindCount> cells{};
    for (int &c : cells)
        c = -1;
    const std::pair<TKvxButtonKind, int> withCell[] = {
        {mkDelete, 41},      {mkView, 43},    {mkPrint, 37},   {mkHelp, 0},       {mkNo, 4},
        {mkRetry, 27},       {mkAll, 10},     {mkEdit, 12},    {mkAnalitic, 6},   {mkSave, 26},
        {mkConfig, 28},      {mkStoc, 7},     {mkIntr, 16},    {mkTransf, 18},    {mkIes, 17},
        {mkBani, 19},        {mkMail, 42},    {mkGrafic, 21},  {mkFoaie, 14},     {mkCeas, 11},
        {mkBlueDetalii, 20}, {mkBlueEkiv, 5}, {mkBlueInfo, 8}, {mkSagLeft, 3},    {mkSagRight, 2},
        {mkCodBare, 23},     {mkGuys, 15},    {mkLupa, 35},    {mkDiskIn, 31},    {mkDiskOut, 32},
        {mkSuport, 1},       {mkBlocaj, 9},   {mkClock, 13},   {mkConstante, 22}, {mkMainExit, 25},
        {mkExit, 24},        {mkPivot, 29},   {mkSuplim, 30},  {mkColor1, 33},    {mkColor2, 34},
        {mkLupa1, 36},       {mkEtaj, 38},    {mkPie, 39},     {mkX1, 40},
    };
    for (const auto &[kind, cell] : withCell)
        cells[kind] = cell;
    return cells;
}

} // namespace

std::array<TKvxBtnInfo, KvxDefaultedKindCount> ButtonKindDefaults = MakeDefaults();

const std::array<int, KvxDefaultedKindCount> TouchIconIndex = MakeTouchIcons();

#define KVX_BUTTON_KIND_NAME(id, grafName, imageName) #id,
const std::array<const char *, KvxButtonKindCount> ButtonKindNames = {
    KVX_BUTTON_KINDS(KVX_BUTTON_KIND_NAME)};
#undef KVX_BUTTON_KIND_NAME

const TKvxBtnInfo &KindDefaults(TKvxButtonKind kind)
{
    static const TKvxBtnInfo custom{QString(), mrNone, 90, QString()};
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= KvxDefaultedKindCount)
        return custom;
    return ButtonKindDefaults[k];
}

int TouchIconCell(TKvxButtonKind kind)
{
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= KvxDefaultedKindCount)
        return -1;
    return TouchIconIndex[k];
}
