#pragma once
// Test doubles for the row decoders and the retrieval: a row sink that keeps every row's
// cells (the saved bytes and the preview text), a pane that records what the retrieval
// shows, and a definition made from a server table's own column list.
#include "tablefiles/decode/row_sink.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/preview/retrieval_pane.h"

#include "support/definition_maker.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

struct CapturedCell
{
    std::string saved;  // what a data line or a statement carries
    std::string shown;  // the preview cell
    bool isNull = false;
    bool noValue = false;
};

struct CapturedRow
{
    int index = -1;
    std::vector<CapturedCell> cells;
    bool abandoned = false;
};

class CRowCaptureSink : public IRowSink
{
public:
    void BeginRow(int rowIndex) override;
    void Value(std::string_view saved, std::string_view shown, CellKind kind) override;
    void Null(std::string_view shown) override;
    void NoValue(std::string_view shown) override;
    void EndRow() override;
    void AbandonRow() override;

    std::vector<CapturedRow> rows;      // ended rows
    std::vector<CapturedRow> abandoned; // rows given up
    bool keepAbandoned = true;

private:
    CapturedRow m_current;
    bool m_open = false;
};

class CCapturePane : public IRetrievalPane
{
public:
    explicit CCapturePane(CTableDefinition &list) : m_list(list) {}
    void ShowInfoText(const QString &text) override { infoTexts << text; }
    void ClearTextPane() override { ++clearCount; }
    void RepaintPreviewList() override { ++repaintCount; }
    void ShowRecordCountLabel(bool show) override { countLabelShown = show; }
    void SetRecordCountText(const QString &text) override { countText = text; }
    const CTableDefinition &PreviewDefinition() const override { return m_list; }
    IRowSink *PreviewSink() override { return &sink; }

    QStringList infoTexts;
    int clearCount = 0;
    int repaintCount = 0;
    bool countLabelShown = false;
    QString countText;
    CRowCaptureSink sink;

private:
    CTableDefinition &m_list;
};

// The rows the preview shows of the table at indexPath (rows it gave up are not kept), read
// as the program's preview reads them; none, and a test failure, when its definition cannot
// be loaded. infoTexts, when given, gets what the pane showed, one text a line.
std::vector<CapturedRow> PreviewTableRows(const QString &indexPath, QString *infoTexts = nullptr);

struct TestServer;

// Fills holder with the definition of db.table as the server describes it (type codes,
// byte lengths, NOT NULL and key flags, UNSIGNED) and installs its ENUM/SET value lists
// in maker. False with *error when the server cannot describe it.
bool DefinitionFromServer(const TestServer &server, const QString &db, const QString &table, CTableDefinition &holder,
                          CDefinitionMaker &maker, QString *error = nullptr);

// The server's rows of a SELECT, each cell as its bytes (HEX() decoded) or null.
struct ServerCell
{
    QByteArray bytes;
    bool isNull = false;
};
std::vector<std::vector<ServerCell>> ServerRowsHex(const TestServer &server, const QString &db,
                                                   const QStringList &columns, const QString &fromWhere,
                                                   QString *error = nullptr);

// sha256 of a file's bytes (hex), "" when it cannot be read.
QString FileSha256(const QString &path);

// The first cell of each row read as a whole number (an id column), in ascending order: which
// rows a reading kept, to compare with the server's SELECT id ... ORDER BY id.
QStringList IdsInOrder(const std::vector<CapturedRow> &rows);

// What the preview reads from the table whose .MYI path is table (its .MYD beside, the
// .MYI itself may be missing), with the definition of the .frm beside definition (a .MYI
// path too): the sink's rows, ended and given up.
CRowCaptureSink PreviewTableSink(const QString &definition, const QString &table);
