/*
 * Turns a picture's name into a list of icon theme names in order of preference, and names the
 * pictures that fill the badge strip's cells. The pairs sit in a constant array that the first
 * lookup turns into a hash, which is only read from then on. A lookup puts the name in capitals,
 * tries it whole and then without its trailing digits, so one row serves a whole numbered family.
 * The strip list holds picture names, not icon names, so a cell's icon is found by handing its
 * name to the same lookup: cell 33, "Color1", ends at the COLOR row.
 */
#include "framework/controls/KvxIconNames.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Kept as plain literals; KvxIconNamesFor converts them to QString when it first runs. The order
// of the rows has no effect on a lookup, but a Picture entered twice would keep only the later
// row's icons, since inserting an existing key into the hash replaces its value.
struct TIconRow
{
    // Written in capitals, because the lookup upper-cases the name it is given and then compares
    // exactly: a row spelled "Retry" would never be found. Left without a trailing number it
    // serves the numbered pictures too. A digit inside the name is harmless, as in BLIST2D, where
    // the final D keeps the 2 from being cut.
    const char *Picture;
    const char *Icons; // comma-separated, preferred first
};

// clang-format off
const TIconRow IconRows[] = {
    {"ADAUGARE", "list-add"}, {"ADD", "list-add"}, {"ADDMIC", "list-add"},
    {"ANALITIC", "document-properties"}, {"ANGRENAJ", "emblem-system"},
    {"ANULAT", "process-stop"}, {"ATENTIE", "emblem-important,dialog-warning"},
    {"AVANSAT", "preferences-other"}, {"BALANTA", "x-office-spreadsheet"},
    {"BARHIVA", "package-x-generic"}, {"BASOC", "insert-link"}, {"BBANI", "trophy-gold"},
    {"BEXPERT", "applications-science"}, {"BIES", "go-jump"}, {"BIGEXIT", "application-exit"},
    {"BINTR", "document-open"}, {"BJURNAL", "x-office-document"},
    {"BLIST2D", "x-office-spreadsheet"}, {"BLITZ", "system-run"}, {"BLOCAJ", "changes-prevent"},
    {"BLUEADD", "list-add"}, {"BLUECLOSE", "window-close"}, {"BLUEDETALII", "document-properties"},
    {"BLUEEKIV", "object-flip-horizontal"}, {"BLUEINFO", "dialog-information"},
    {"BLUEPLAY", "media-playback-start"}, {"BLUEREC", "media-record"},
    {"BLUESEARCH", "system-search"}, {"BMAIL", "mail-send"}, {"BMENIU", "preferences-desktop"},
    {"BMENIUBLUE", "preferences-desktop"}, {"BMENIUBLUEYELLOW", "preferences-desktop"},
    {"BPRINT", "document-print"}, {"BSAFT", "application-certificate"}, {"BSEDIU", "user-home"},
    {"BTOATE", "edit-select-all"}, {"BTOWORD", "x-office-document"},
    {"BUGET", "accessories-calculator"}, {"BUNELTE", "applications-utilities"},
    {"CALENDAR", "x-office-calendar"}, {"CALENDARBACK", "x-office-calendar"},
    {"CALENDARBLOCAT", "x-office-calendar"}, {"CALENDARNEXT", "x-office-calendar"},
    {"CAMION", "emblem-package"}, {"CANCEL", "process-stop"},
    {"CANTARBIG", "accessories-calculator"}, {"CASAIN", "trophy-gold"},
    {"CEAS", "appointment-soon"}, {"CERTIF", "application-certificate"},
    {"CHECKLIST", "task-due"}, {"CLASIF", "view-sort-ascending"}, {"CLOCK", "appointment-new"},
    {"CODBARE", "input-dialpad"}, {"CODBAREBIG", "input-dialpad"},
    {"COLOR", "preferences-desktop-theme"}, {"COLORPICKER", "applications-graphics"},
    {"COMPUSE", "insert-object"}, {"CONFIG", "preferences-system"},
    {"CONFIRMATION", "dialog-question"}, {"CONSTANTE", "document-page-setup"},
    {"CONTRACT", "text-x-generic-template"}, {"CUSTADD", "contact-new"},
    {"CUSTODIE", "security-high"}, {"CUTIE", "package-x-generic"}, {"CUTII", "emblem-package"},
    {"DAUNAAUTOTURISM", "emblem-urgent"}, {"DAUNACAMION", "emblem-urgent"},
    {"DAUNAUTILAJ", "emblem-urgent"}, {"DELETE", "edit-delete"}, {"DELETEMIC", "edit-delete"},
    {"DETALII", "document-properties"}, {"DETALIIMIC", "document-properties"},
    {"DISCIN", "drive-harddisk"}, {"DISCOUT", "media-removable"}, {"DISCOUNT", "emblem-favorite"},
    {"DISKIN", "drive-harddisk"}, {"DISKOUT", "media-removable"}, {"DOCHELP", "help-contents"},
    {"DOCIN", "document-open"}, {"DOCMIN", "text-x-generic"}, {"DOCOUT", "document-send"},
    {"DOCSTAR", "starred"}, {"DOCX", "x-office-document"}, {"DOSARE", "folder"},
    {"ECHIV", "object-flip-horizontal"}, {"EDIT", "accessories-text-editor"},
    {"ERROR", "dialog-error"}, {"ESCAPEIMG", "edit-clear"}, {"ETAJ", "go-top"},
    {"EXCEL", "x-office-spreadsheet"}, {"EXIT", "system-log-out"}, {"EXITMIC", "system-log-out"},
    {"EXPERT", "applications-science"}, {"FACTURA", "x-office-document-template"},
    {"FILEIN", "document-open"}, {"FILEOUT", "document-save-as"},
    {"FILESBLUE", "folder-documents"}, {"FIND", "edit-find"}, {"FINDNEXT", "edit-find-replace"},
    {"FIRSTPAG", "go-first"}, {"FOAIE", "text-x-generic"}, {"FOLDER", "folder"},
    {"GRAFIC", "x-office-presentation"}, {"GRUP", "system-users"}, {"GRUPX", "system-users"},
    {"GUYS", "system-users"}, {"HELP", "help-browser"}, {"INFO", "dialog-information"},
    {"INFOADANC", "help-about"}, {"INFOBIG", "dialog-information"},
    {"INFORMATION", "dialog-information"}, {"INFOSTROKE", "help-faq"},
    {"INTERZIS", "changes-prevent"}, {"JURNAL", "accessories-dictionary"},
    {"KEIE", "dialog-password"}, {"LACAT", "system-lock-screen"},
    {"LASTPAG", "go-last"}, {"LIMBA", "preferences-desktop-locale"},
    {"LINII", "format-justify-fill"}, {"LIST", "format-justify-fill"}, {"LUPA", "zoom-in"},
    {"MAIL", "mail-unread"}, {"MAINEXITIMG", "system-shutdown"},
    {"MAINEXITIMGX", "system-shutdown"}, {"MINUSDEL", "list-remove"},
    {"MINUSORANGE", "list-remove"}, {"NAV", "go-jump"}, {"NEWMESS", "mail-message-new"},
    {"NEWTASK", "appointment-new"}, {"NEXTPAG", "go-next"}, {"NFIRST", "go-first"},
    {"NLAST", "go-last"}, {"NNEXT", "go-next"}, {"NOFILTER", "edit-clear-all"},
    {"NORVIK", "start-here"}, {"NPREV", "go-previous"}, {"NU", "call-stop"},
    {"OK", "emblem-default"}, {"PAG", "text-x-generic"}, {"PERMIS", "changes-allow"},
    {"PIE", "x-office-drawing"}, {"PIVOT", "x-office-spreadsheet"}, {"PLIC", "mail-read"},
    {"PLUS", "list-add"}, {"PLUSADD", "list-add"}, {"PLUSALBASTRU", "list-add"},
    {"PLUSVERDE", "list-add"}, {"PRECEDENT", "go-previous"}, {"PREVPAG", "go-previous"},
    {"PRINT", "document-print"}, {"PRNSETUP", "document-page-setup"}, {"PROMO", "emblem-new"},
    {"PUNCTE", "trophy-silver"}, {"REFRESH", "view-refresh"}, {"RETRY", "edit-redo"},
    {"RUBIC", "applications-games"}, {"SAGDOWN", "go-down"}, {"SAGLEFT", "go-previous"},
    {"SAGRIGHT", "go-next"}, {"SAGUP", "go-up"}, {"SAVE", "document-save"},
    {"SAVEAS", "document-save-as"}, {"SEMAFOR", "security-medium"},
    {"SERII", "format-indent-more"}, {"SOLD", "accessories-calculator"},
    {"SPLIT", "object-flip-vertical"}, {"STEA", "starred"}, {"STEAG", "mail-mark-important"},
    {"STOC", "package-x-generic"}, {"SUBUNIT", "network-workgroup"},
    {"SUPLIM", "insert-object"}, {"SUPORT", "system-help,help-browser"},
    {"SURUB", "emblem-system"}, {"TAXE", "accessories-calculator"},
    {"TOOLS", "applications-engineering"}, {"TRANSFER", "network-transmit-receive"},
    {"URMATOR", "go-next"}, {"VIZUAL", "document-print-preview"}, {"WARNING", "dialog-warning"},
    {"WORD", "x-office-document"}, {"X", "window-close"}, {"XROSU", "window-close"},
    {"ZAR", "applications-games"},
};
// clang-format on

} // namespace

// A name's position is its cell number, so inserting one shifts the icon of every later cell:
// "Help" is cell 0, "Save" 26 and "Vizual" 43. Mixed case and trailing numbers are fine here
// because the lookup handles both; "Color1" and "Color2" therefore give the same icon. A name too
// many does not compile, while one too few leaves a null pointer in the last cell.
const std::array<const char *, KvxIconStripCellCount> KvxIconStripCells = {
    "Help",   "Suport",    "SagRight", "SagLeft", "Nu",          "BlueEkiv", "Analitic",
    "Stoc",   "BlueInfo",  "Blocaj",   "Buget",   "Ceas",        "Edit",     "Clock",
    "Foaie",  "Guys",      "BIntr",    "BIes",    "BSediu",      "BBani",    "BlueDetalii",
    "Grafic", "Constante", "CodBare",  "Exit",    "MainExitImg", "Save",     "Retry",
    "Config", "Pivot",     "Suplim",   "DiskIn",  "DiskOut",     "Color1",   "Color2",
    "Lupa",   "Lupa1",     "Print",    "Etaj",    "Pie",         "X1",       "Delete",
    "Mail",   "Vizual"};

// Traced with "Lupa1": it becomes LUPA1, has no row, is cut to LUPA and gives "zoom-in". A name
// unknown in both forms gives an empty list, so a caller has to check before taking the first
// icon.
QStringList KvxIconNamesFor(const QString &picture)
{
    // Built by the first call and constant afterwards. C++ makes the initialisation of a local
    // static run once even when several threads arrive together, so no lock is needed here.
    static const QHash<QString, QStringList> rows = [] {
        QHash<QString, QStringList> map;
        // The split keeps the order of preference: ATENTIE gives "emblem-important", then
        // "dialog-warning", and a row without a comma gives a list of one. Nothing is trimmed, so
        // a space after a comma would become part of the icon name.
        for (const TIconRow &row : IconRows)
            map.insert(QString::fromLatin1(row.Picture),
                       QString::fromLatin1(row.Icons).split(QLatin1Char(',')));
        return map;
    }();
    // The anchor limits the match to the digits that end the name. Being static, the pattern is
    // set up once and not on each call.
    static const QRegularExpression number(QStringLiteral("\\d+$"));
    QString base = picture.toUpper();
    if (auto found = rows.constFind(base); found != rows.constEnd())
        return found.value();
    // Reached only when the whole name has no row, so a row whose own name ended in a number would
    // win over the row without it.
    base.remove(number);
    return rows.value(base);
}
