// The view test run of the search forms: a developer opens the search form of each view of a
// data module in turn and collects the views whose search table would not open.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxHolder.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxDBSearchTable.h"
#include "framework/grid/KvxListDlg.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <QFile>
#include <QStringList>
#include <exception>
#include <memory>

namespace {

const QString kAll = QStringLiteral("....Toate   ");
const QString kFailed = QStringLiteral("....Toate din lista cu erori...");

// The views a run may test: the module's descriptions other than the form's own, not detailed.
TKvxDBDataViewInfo *TestableView(TComponent *component, const TKvxDBDataViewInfo *own)
{
    auto *info = qobject_cast<TKvxDBDataViewInfo *>(component);
    return info && info != own && !info->Detailed() ? info : nullptr;
}

// The names of the error file; a missing or unreadable file is an empty list.
QStringList ReadErrorList(const QString &fileName)
{
    QStringList names;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// The error file follows the list after every component, so that it is current even when the
// run is broken off; a file that cannot be written is traced and the run goes on.
void WriteErrorList(const QString &fileName, const QStringList &names)
{
    try {
        if (names.isEmpty()) {
            if (QFile::exists(fileName) && !QFile::remove(fileName))
                TraceSQL(QStringLiteral("Nu pot sterge fisierul ") + fileName);
            return;
        }
        AtomicWriteFile(fileName, (names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    } catch (const std::exception &e) {
        TraceSQL(QString::fromUtf8(e.what()));
    }
}

// One view's test: its search form shown (the developer closes it), markers around it. The
// view goes to the error list when its search table's open failed, whether the failure came
// back as an error or only left the open pending.
void TestView(TKvxDBDataViewInfo *info, const QString &moduleClass, QStringList &errors)
{
    const QString name = moduleClass + QLatin1Char('.') + info->Name();
    KvxDBSearchTable::SearchOpenPending = false;
    try {
        TraceSQL(QStringLiteral("BEGIN ==========") + name);
        // A view that is not detailed makes a new dataset at every call: the test frees it.
        const std::unique_ptr<TDataSet> view(info->GetView(0));
        TKvxDBDataViewProps *props = GetDataViewProps(view.get());
        if (!props)
            return;
        if (TKvxDBDataViewInfo *described = props->Info())
            described->SetCaption(name + QStringLiteral(" = ") + described->Caption());
        QChar key(u'\r');
        props->ShowSearch(key, nullptr, -1, -1, -1);
        if (KvxDBSearchTable::SearchOpenPending)
            errors << info->Name();
        if (info->DecodeFromServerObj())
            TraceSQL(info->InfoDecodeTable());
        TraceSQL(QStringLiteral("END ----------") + name);
    } catch (...) {
        // A view that fails is the developer's to look at; the run goes on with the next.
        if (KvxDBSearchTable::SearchOpenPending && !errors.contains(info->Name()))
            errors << info->Name();
    }
}

} // namespace

QString TKvxDBSearchBaseForm::TestViewsErrorFile(const QString &moduleClassName)
{
    QString folder = PGActionsFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + ApplicationTag + QLatin1Char('_') + moduleClassName + QStringLiteral(".txt");
}

void TKvxDBSearchBaseForm::TestViews(QObject *sender)
{
    TKvxDBDataViewInfo *own = Get_Info();
    TKvxDBModule *module = own ? own->Module() : nullptr;
    if (!module)
        return;
    const QString moduleClass = QString::fromLatin1(module->metaObject()->className());
    const QString errorFile = TestViewsErrorFile(moduleClass);

    TKvxListDlg choice(nullptr);
    choice.Sorted = true;
    choice.GridFont()->SetStyle(fsBold);
    choice.SetCaption(module->Name());
    choice.Add(kAll, nullptr);
    choice.Add(kFailed, nullptr);
    for (int i = 0; i < module->ComponentCount(); ++i)
        if (TKvxDBDataViewInfo *info = TestableView(module->Components(i), own))
            choice.Add(info->Name(), info);
    choice.SetVisibleItems(choice.Count() + 1);
    choice.SetSelectedIndex(0);

    // The check list's own panel stays out of the choice and of every form the run opens.
    const bool checkListOn = PGCheckListOn;
    PGCheckListOn = false;
    try {
        const int answer = choice.Execute(qobject_cast<TControl *>(sender));
        if (answer >= 0) {
            const TKvxListDlgItem *chosen = choice.GetItem(answer);
            const QString chosenText = chosen ? chosen->Display : QString();
            const bool failedOnly = chosenText == kFailed;
            const bool all = chosenText == kAll;
            const QStringList previous =
                failedOnly && QFile::exists(errorFile) ? ReadErrorList(errorFile) : QStringList();
            QStringList errors;
            for (int i = 0; i < module->ComponentCount(); ++i) {
                TKvxDBDataViewInfo *info = TestableView(module->Components(i), own);
                if (info && (all || (failedOnly && previous.contains(info->Name())) ||
                             info->Name() == chosenText))
                    TestView(info, moduleClass, errors);
                WriteErrorList(errorFile, errors);
            }
            TraceSQL(QStringLiteral("InfoDecodeTables"));
            for (int i = 0; i < module->ComponentCount(); ++i) {
                TKvxDBDataViewInfo *info = TestableView(module->Components(i), own);
                if (info && info->DecodeFromServerObj() &&
                    info->InfoDecodeTable().toUpper().startsWith(QLatin1Char('V')))
                    TraceSQL(QStringLiteral("select '") + info->Name() +
                             QStringLiteral("' V, X.* from ") + info->InfoDecodeTable() +
                             QStringLiteral(" x;"));
            }
            TraceSQL(QStringLiteral("End decode"));
        }
    } catch (...) {
        PGCheckListOn = checkListOn;
        throw;
    }
    PGCheckListOn = checkListOn;
}
