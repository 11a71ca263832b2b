#include "ui/object_preview.h"

#include "platform/bytes_text.h"
#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/ui_thread.h"
#include "saving/definition_findings.h"
#include "saving/key_writer.h"
#include "saving/object_charset.h"
#include "saving/trigger_writer.h"
#include "tablefiles/datafile/myi_auto_increment.h"
#include "tablefiles/definition/charset_text.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/folder_scan.h"
#include "tablefiles/folder/object_file_name.h"
#include "tablefiles/folder/table_file_paths.h"
#include "tablefiles/folder/view_file.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/run_state.h"
#include "ui/color_edit.h"
#include "ui/main_pane_dlg.h"
#include "ui/object_tree_ctrl.h"
#include "ui/rich_label.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

namespace {

const QChar kQ = QLatin1Char('`');

// The offsets at which needle occurs in data, from `from` on (each where it fits).
qsizetype FindBytes(const QByteArray &data, const char *needle, qsizetype from = 0)
{
    return data.indexOf(needle, from);
}

QByteArray ReadFileBytes(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return QByteArray();
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        *error = file.errorString();
    return data;
}

// The text of a view's query or a trigger's definition: the bytes in the client character
// set the file records for it, as the server reads them. A file of MySQL 5.0 records none:
// its bytes are UTF-8 when they can be, else latin1.
QString ObjectText(const QString &oneBytePerCharacter, const CObjectClientCharset &recorded)
{
    const QByteArray bytes = oneBytePerCharacter.toLatin1();
    QString charset = recorded.charset;
    if (charset.isEmpty())
        charset = bytes.isValidUtf8() ? QStringLiteral("utf8mb4") : QStringLiteral("latin1");
    return CharsetNameBytesToText(bytes, charset);
}

} // namespace

QString CleanKeyColumnName(const QString &name, int index)
{
    static const QString kRemoved = QStringLiteral("!#%^&*()-+<>.{}?,\\|@");
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (!kRemoved.contains(c))
            out += c;
    }
    if (out.isEmpty())
        out = QStringLiteral("Temp_Field") + QString::number(index);
    return out;
}

QString BuildKeysText(const CTableDefinition &definition, const QString &table)
{
    QString line = QStringLiteral(" Alter Table ") + table + QStringLiteral("  DROP PRIMARY KEY,ADD PRIMARY KEY");
    // The parts in the key's own order, as the saved key has them.
    bool first = true;
    for (const int index : definition.PrimaryKeyColumns()) {
        const QString raw = index < definition.m_arrColumnNames.size() ? definition.m_arrColumnNames[index] : QString();
        const QString cleaned = CleanKeyColumnName(raw, index);
        line += first ? QStringLiteral("(' ") + cleaned + QLatin1Char('\'') : QStringLiteral(",'") + cleaned + QLatin1Char('\'');
        first = false;
    }
    line += QStringLiteral(");");
    return line;
}

QStringList BuildFurtherKeyLines(const CTableDefinition &definition, const QString &tableStem, int64_t storedCounter)
{
    QStringList lines;
    for (const KeyStatement &s : BuildKeyStatements(tableStem, definition, storedCounter)) {
        // The first line already shows the primary key; the session settings are not shown.
        // A statement holds its names as their UTF-8 bytes, one character each, as the
        // server is sent them: shown, each is decoded once, as the first line's names are.
        if (!s.primaryKey && !s.what.isEmpty())
            lines << Utf8NameText(s.sql);
    }
    return lines;
}

QString BuildViewText(const QByteArray &frm, const QString &view, const QString &database)
{
    const QByteArray queryBytes = ViewQueryBytes(frm);
    const QString query =
        ObjectText(BytesToString(queryBytes.constData(), int(queryBytes.size())), ViewClientCharset(frm));
    return QStringLiteral("Drop VIEW IF EXISTS ") + view + QStringLiteral("\r\n\r\n") + QStringLiteral("create VIEW ") +
           kQ + database + kQ + QLatin1Char('.') + QLatin1Char(' ') + kQ + view + QLatin1Char(' ') + kQ +
           QStringLiteral("\r\n") + query + QLatin1Char(';');
}

QString BuildTriggerText(const QByteArray &trg, const QString &trigger, const QString &database)
{
    const QString header = QStringLiteral("USE ") + kQ + database + kQ + QStringLiteral(" \r\n") +
                           QStringLiteral("DELIMITER $$ \r\n\r\n") + QStringLiteral("DROP TRIGGER IF EXISTS  ") +
                           database + QLatin1Char('.') + trigger + QStringLiteral("$$ \r\n") + QStringLiteral("USE ") +
                           kQ + database + kQ + QStringLiteral(" $$ \r\n\r\n");

    // The definitions are the quoted items of the file's triggers= line, as the server reads
    // them (cut at each "CREATE DEFINER" only in a line the server could not have written),
    // so that a body holding those words or "sql_modes" in a string is shown whole. Every
    // definition of the file is taken, however many there are.
    if (FindBytes(trg, "CREATE DEFINER") < 0)
        return QString();
    std::vector<QString> bodies;
    std::vector<QString> names;
    std::vector<int> places; // each body's place in the file
    const QStringList definitions = SplitTriggerDefinitions(trg);
    for (int place = 0; place < definitions.size(); ++place) {
        const QString &definition = definitions[place];
        if (definition.isEmpty())
            continue;
        places.push_back(place);
        qsizetype from = definition.indexOf(QLatin1String("trigger"));
        if (from < 0)
            from = definition.indexOf(QLatin1String("TRIGGER"));
        names.push_back(TriggerNameOfBody(definition));
        if (from < 0)
            from = 0;
        QString body = QStringLiteral("CREATE \r\n") + definition.mid(from);
        body.replace(QStringLiteral("\\n\\n"), QStringLiteral("\r\n"));
        body.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        body.remove(QLatin1Char('\\'));
        body += QStringLiteral("$$ \r\n");
        bodies.push_back(body);
    }
    // The definition that makes this trigger; only when none names it after its keyword,
    // the first in which the name occurs (a trigger whose name lies inside another's
    // definition, t1 inside t10's, must not show the other).
    // Names that differ only in case are two triggers (trg.TRN and TRG.TRN): the name as it
    // is written is looked for first.
    // The names are the server's UTF-8 bytes; a definition is in the client character set
    // the file records for it.
    const auto shown = [&](size_t i) {
        return Utf8NameText(header) + ObjectText(bodies[i], TriggerClientCharset(trg, places[i])) +
               QStringLiteral("DELIMITER ;");
    };
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (!names[i].isEmpty() && names[i].compare(trigger, cs) == 0)
                return shown(i);
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i].indexOf(trigger) > 0)
            return shown(i);
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// The pane's preview members

void CMainPaneDlg::AppendTextPaneLine(const QString &line)
{
    SetTextPane(m_strTextPane + line + QStringLiteral("\r\n"));
}

void CMainPaneDlg::ShowKeysText(CTableDefinition *definition, const QString &table)
{
    SetTextPane(QString());
    AppendTextPaneLine(BuildKeysText(*definition, ObjectNameFromFileName(table)));
    const QString index = FindFileNoCase(PathJoin(m_editFolder->text(), table + QStringLiteral(".MYI")));
    for (const QString &line : BuildFurtherKeyLines(*definition, table, ReadMyiAutoIncrement(index)))
        AppendTextPaneLine(line);
}

void CMainPaneDlg::ShowViewText(const QString &view, const QString &)
{
    SetTextPane(QString());
    const QString folder = m_editFolder->text();
    const QString database = GetDatabaseName(folder);
    QString path = FindFileNoCase(PathJoin(folder, view + QStringLiteral(".FRM")));
    if (path.isEmpty())
        path = PathJoin(folder, view + QStringLiteral(".FRM"));
    QString error;
    const QByteArray data = ReadFileBytes(path, &error);
    if (!error.isEmpty()) {
        ShowMessageBox(error, MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // The SQL names the objects as the server does, not by their file-name forms.
    AppendTextPaneLine(BuildViewText(data, ObjectNameFromFileName(view), ObjectNameFromFileName(database)));
}

void CMainPaneDlg::ShowTriggerText(const QString &trigger, const QString &table, QTreeWidgetItem *)
{
    m_listTable.hide();
    SetTextPane(QString());
    const QString folder = GetDatabasePath();
    const QString path = FindFileNoCase(PathJoin(folder, table + QStringLiteral(".TRG")));
    if (path.isEmpty()) {
        ShowMessageBox(QStringLiteral("Triggers does not exist"), MsgIcon::None, MsgButtons::Ok);
        return;
    }
    const QString database = GetDatabaseName(folder);
    QString error;
    const QByteArray data = ReadFileBytes(path, &error);
    if (!error.isEmpty()) {
        ShowMessageBox(error, MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // The file spells the trigger's name as the server does (its UTF-8 bytes), not in its
    // file-name form; the text is shown as those bytes.
    const auto asStored = [](const QString &fileStem) {
        return QString::fromLatin1(ObjectNameFromFileName(fileStem).toUtf8());
    };
    const QString text = BuildTriggerText(data, asStored(trigger), asStored(database));
    if (!text.isEmpty())
        AppendTextPaneLine(text);
}

void CMainPaneDlg::ShowInfoText(const QString &text)
{
    // Any thread: the label takes its text under its own lock.
    m_lblInfo->SetText(text);
}

QString CMainPaneDlg::InfoText() const
{
    return m_lblInfo->text();
}

QString CMainPaneDlg::RecordCountText() const
{
    return m_lblRecordCount->text();
}

void CMainPaneDlg::ClearTextPane()
{
    QPointer<CMainPaneDlg> self = this;
    PostToUiThread([self] {
        if (self)
            self->SetTextPane(QString());
    });
}

void CMainPaneDlg::SetRecordCountText(const QString &text)
{
    m_lblRecordCount->SetText(text);
}

void CMainPaneDlg::OnObjectSelected(const QString &text, QTreeWidgetItem *item)
{
    if (item == nullptr)
        return;
    // The list and its definition belong to one retrieval at a time: a worker still running
    // (or still handing over its last rows) is ended and waited for first.
    if (IsWorkerRunning() || m_bRetrieving)
        StopAndWaitForWorker();
    if (m_bRetrieving) {
        m_bRetrieving = 0;
        g_bRetrieving = 0;
    }

    QTreeWidgetItem *parent = item->parent();
    QTreeWidgetItem *grandParent = parent != nullptr ? parent->parent() : nullptr;
    const QString grandParentText = grandParent != nullptr ? grandParent->text(0) : QString();
    const bool underKeys = parent != nullptr && parent->text(0) == QLatin1String(kKeysGroupText);
    const QString name = underKeys ? grandParentText : text;
    const QString folder = m_editFolder->text();
    g_strSelectedIndexPath = PathJoin(folder, name + QStringLiteral(".MYI"));
    SetSelectedTablePath(g_strSelectedIndexPath);

    auto showTextPane = [this] {
        m_editText->show();
        m_listTable.hide();
    };
    auto setInfo = [this](const QString &info) {
        m_lblInfo->SetText(info);
        m_lblRecordCount->hide();
    };

    const int data = item->data(0, Qt::UserRole).toInt();
    switch (data) {
    case kItemView:
        showTextPane();
        ShowViewText(text, grandParentText);
        setInfo(QStringLiteral("Selected View:  ") + text);
        return;
    case kItemTrigger:
        showTextPane();
        ShowTriggerText(text, grandParentText, item);
        setInfo(QStringLiteral("Selected Trigger:  ") + text);
        return;
    case kItemKey:
        showTextPane();
        m_listTable.LoadTableDefinition(g_strSelectedIndexPath);
        ShowKeysText(&m_listTable.m_definition, grandParentText);
        setInfo(QStringLiteral("Selected Keys:  ") + text);
        return;
    case kItemTable:
        break;
    default:
        if (text == QLatin1String(kKeysGroupText) || text == QLatin1String(kTriggersGroupText) ||
            text == QLatin1String(kViewsGroupText)) {
            showTextPane();
            SetTextPane(QString());
            setInfo(QString());
        } else if (text == QLatin1String(kRootText) || text == m_strBrowseFolder) {
            showTextPane();
            setInfo(QString());
        } else if (data == kItemDatabase) {
            showTextPane();
        }
        return;
    }

    // A table.
    SetStatusLineText(QStringLiteral("Please wait..."));
    DisableTree();
    m_listTable.previewModel()->Clear();
    EnableTree();
    m_editText->hide();
    m_listTable.show();
    SetStatusLineText(QStringLiteral("Ready"));

    const QString tableName = GetTableNameFromPath(g_strSelectedIndexPath);
    if (m_listTable.LoadTableDefinition(g_strSelectedIndexPath) != 0) {
        showTextPane();
        setInfo(QStringLiteral("Selected table :\t  ") + tableName);
        SetTextPane(QStringLiteral("There are no Items to Preview."));
        return;
    }
    // What the folder fixes for sure in a damaged .frm, the save mends too.
    MendTableDefinition(g_strSelectedIndexPath, m_listTable.Definition());
    m_listTable.Definition().RebuildColumns();
    const QString indexFile = FindFileNoCase(g_strSelectedIndexPath);
    if (!indexFile.isEmpty()) {
        SetSelectedTablePath(indexFile);
        StartRecordWorker();
        return;
    }
    // Without its index file a table's rows are still in its data file, read by the
    // definition alone (as the save reads them). A partitioned table has neither file
    // under its own name: its rows are in its partitions' files.
    if (TableHasRowsFiles(g_strSelectedIndexPath)) {
        StartRecordWorker();
        return;
    }
    SetTextPane(QString());
    setInfo(QStringLiteral("Selected table :\t  ") + tableName + QStringLiteral("\r\n") +
            QStringLiteral("Data not Exist"));
}
