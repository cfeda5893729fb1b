// The reading of a view design file: the extra joins, columns, display texts, aliases and
// filter a user designed for the view (written by the view-columns designer).

#include "framework/grid/KvxDBDataViewInfo.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/forms/KvxMessageBox.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The texts of the safe-mode warning.
const QString kSafeModeWarning =
    QStringLiteral("View-ul va fi deschis in SafeMODE, fara coloane suplimentare.");
const QString kSafeModeTitle = QStringLiteral("Atentie");

// The file's text: the encoding a byte-order mark names, else UTF-8.
QString DecodeDesignFile(const QByteArray &bytes)
{
    QStringDecoder decoder(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

} // namespace

QString TKvxDBDataViewInfo::DesignFileName() const
{
    QString name = ConfigFolder + SaveName + QStringLiteral("_Design");
    if (!FIsCustomForm)
        name += u'_' + KvxSQLConnection::GetDenFirmaPresc(nullptr);
    return name;
}

void TKvxDBDataViewInfo::LoadSQLConfig()
{
    if (ConfigLoaded)
        return;
    SuplimCols.clear();
    SuplimJoins.clear();
    SuplimColsAlias.clear();
    SuplimFilter = SuplimFilterCFGTABLES1;

    // A file that is not there (or cannot be read) is looked for again next time.
    QFile file(DesignFileName());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    if (KvxSQLConnection::SafeMode) {
        KvxMessageBox::ShowMultiLangMessage(kSafeModeWarning, kSafeModeTitle, mtWarning, 0, {mbOK},
                                            mbOK, 0);
        KvxSQLConnection::SafeMode = false;
        ConfigLoaded = true;
        return;
    }
    const KvxDBDataViewInfo::TViewDesign design =
        KvxDBDataViewInfo::CutViewDesign(DecodeDesignFile(file.readAll()), SuplimFilterCFGTABLES1);
    SuplimJoins = design.SuplimJoins;
    SuplimCols = design.SuplimCols;
    SuplimColsDisplay = design.SuplimColsDisplay;
    SuplimColsAlias = design.SuplimColsAlias;
    SuplimFilter = design.SuplimFilter;
    ConfigLoaded = true;
}
