#include "ui/main_pane_dlg.h"

#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "platform/text_file.h"
#include "platform/ui_thread.h"
#include "saving/save_settings.h"
#include "saving/saving_mode_dlg.h"
#include "tablefiles/folder/folder_scan.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/run_state.h"
#include "ui/color_edit.h"
#include "ui/folder_dialog.h"
#include "ui/object_tree_ctrl.h"
#include "ui/pane_images.h"
#include "ui/rich_label.h"
#include "ui/splitter_bar.h"
#include "ui/task_panel.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>

namespace {

constexpr int kAttributesGroupId = 61447;
const QColor kBandColour(230, 243, 252);

CMainPaneDlg::SavingDialogRunner &SavingRunner()
{
    static CMainPaneDlg::SavingDialogRunner runner;
    return runner;
}

void Place(QWidget *w, int x, int y, int width, int height)
{
    if (w != nullptr)
        w->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

} // namespace

// The scan's sink: every call is handed to the UI thread, and dropped there when the pane
// is gone or the scan it belongs to was abandoned (Back).
class CPaneCatalogueSink : public ICatalogueSink
{
public:
    CPaneCatalogueSink(CMainPaneDlg *pane, int generation) : m_pane(pane), m_generation(generation) {}

    void InsertNode(int id, int parentId, const QString &text, int image, int itemData) override
    {
        Post([=](CMainPaneDlg *pane) {
            QTreeWidgetItem *parent = pane->m_scanNodes.value(parentId, nullptr);
            pane->m_scanNodes.insert(id, pane->InsertTreeItem(parent, text, image, itemData));
        });
    }
    void ExpandNode(int id) override
    {
        Post([=](CMainPaneDlg *pane) {
            if (QTreeWidgetItem *item = pane->m_scanNodes.value(id, nullptr))
                item->setExpanded(true);
        });
    }
    void AddAttributeItem(const QString &caption) override
    {
        Post([=](CMainPaneDlg *pane) {
            if (pane->m_pAttributesGroup != nullptr)
                pane->m_pAttributesGroup->AddTextItem(caption);
        });
    }
    void SetViewCountText(const QString &text) override
    {
        Post([=](CMainPaneDlg *pane) { pane->m_strViewCount = text; });
    }
    void SetTriggerCountText(const QString &text) override
    {
        Post([=](CMainPaneDlg *pane) { pane->m_strTriggerCount = text; });
    }

private:
    void Post(std::function<void(CMainPaneDlg *)> fn)
    {
        QPointer<CMainPaneDlg> pane = m_pane;
        const int generation = m_generation;
        PostToUiThread([pane, generation, fn = std::move(fn)] {
            if (pane && pane->m_nScanGeneration == generation)
                fn(pane.data());
        });
    }

    QPointer<CMainPaneDlg> m_pane;
    int m_generation;
};

// ---------------------------------------------------------------------------------------

CMainPaneDlg::CMainPaneDlg(QWidget *parent) : QWidget(parent), m_listTable(this)
{
    setObjectName(QStringLiteral("CMainPaneDlg"));
    if (g_pMainPane == nullptr)
        g_pMainPane = this;
    m_catalogue = std::make_unique<CObjectCatalogue>();
    g_bRetrieving = 0;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(254, 254, 254));
    setPalette(p);
    // The dialog's size in dialog units (658 x 321 at the 8-point base).
    resize(987, 522);
    CreateControls();
    OnInitDialog();
    qApp->installEventFilter(this);
}

CMainPaneDlg::~CMainPaneDlg()
{
    qApp->removeEventFilter(this);
    // Neither worker may outlive the pane it writes to. Both only queue their changes and
    // never wait for the UI thread, so they can be joined here without running the event
    // loop in the middle of the window's destruction; what they queued is dropped, as it
    // is guarded by the pane's pointer.
    StopFolderScan();
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_bWorkerCancelled = true;
        m_bRetrieving = 0;
        g_bRetrieving = 0;
    }
    if (m_workerThread.joinable())
        m_workerThread.join();
    m_bWorkerAlive = false;
    if (g_pMainPane == this)
        g_pMainPane = nullptr;
}

void CMainPaneDlg::CreateControls()
{
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };

    m_editText = new CColorEdit(this);
    m_editText->setObjectName(QStringLiteral("m_editText"));
    m_editText->setReadOnly(true);
    m_editText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editText->hide();

    m_stcSplitterPlace = new QWidget(this);
    m_stcSplitterPlace->setObjectName(QStringLiteral("m_stcSplitterPlace"));
    m_stcSplitterPlace->hide();

    m_lblRecordCount = new CRichLabel(this);
    m_lblRecordCount->setObjectName(QStringLiteral("m_lblRecordCount"));

    m_btnCancel = button("m_btnCancel", QStringLiteral("&Cancel"));
    m_btnCancel->hide();

    m_lblInfo = new CRichLabel(this);
    m_lblInfo->setObjectName(QStringLiteral("m_lblInfo"));
    m_lblInfo->hide();
    connect(m_lblInfo, &CRichLabel::TextSet, this, [this] { FitInfoLabel(); });

    m_stcSelectDatabase = new QLabel(QStringLiteral("Select Database"), this);
    m_stcSelectDatabase->setObjectName(QStringLiteral("m_stcSelectDatabase"));
    m_stcSelectDatabase->hide();

    m_stcPrompt = new QLabel(QStringLiteral("Please select MySQL database using browse button and click Recover "), this);
    m_stcPrompt->setObjectName(QStringLiteral("m_stcPrompt"));

    m_btnStop = button("m_btnStop", QStringLiteral("&Stop"));
    m_btnSave = button("m_btnSave", QStringLiteral("&Save"));

    m_tree = new CObjectTreeCtrl(this);
    m_tree->setObjectName(QStringLiteral("m_tree"));
    m_tree->SetPane(this);

    m_btnRecover = button("m_btnRecover", QStringLiteral("&Recover"));

    m_listTable.setObjectName(QStringLiteral("m_listTable"));
    m_listTable.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listTable.setShowGrid(true);
    m_listTable.verticalHeader()->setVisible(false);
    m_listTable.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_listTable.verticalHeader()->setDefaultSectionSize(20);

    m_btnBack = button("m_btnBack", QStringLiteral("&Back"));
    m_btnBrowse = button("m_btnBrowse", QStringLiteral("Br&owse"));

    m_editFolder = new QLineEdit(this);
    m_editFolder->setObjectName(QStringLiteral("m_editFolder"));
    m_editFolder->setReadOnly(true);

    m_splitter = new CSplitterBar(this);
    m_splitter->setObjectName(QStringLiteral("m_splitter"));

    m_taskPanel = new CTaskPanel(this);
    m_taskPanel->setObjectName(QStringLiteral("m_taskPanel"));

    // The running count sits at the end of the info label's last line, above it.
    m_lblRecordCount->raise();

    // Tab leaves these two controls rather than moving inside them (see focusNextPrevChild).
    m_editText->setTabChangesFocus(true);
    m_listTable.setTabKeyNavigation(false);

    // The resource's places, before the first layout.
    m_tree->setGeometry(20, 30, 224, 300);
    m_stcSplitterPlace->setGeometry(m_tree->geometry().right() + 3, 30, 1, 169);
    m_listTable.setGeometry(250, 30, 600, 300);
    m_editText->setGeometry(250, 30, 600, 300);

    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_btnRecover, &QPushButton::clicked, this, [this] { OnRecover(); });
    connect(m_btnBack, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_btnStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_splitter, &CSplitterBar::Notify, this, [this](int id, int code, int delta) {
        if (id == 1095 && code == CSplitterBar::kNotifyCode)
            MoveSplitterControls(delta);
    });
}

std::pair<int, int> CMainPaneDlg::SplitterRangeForScreen(int w, int h, int left, int right)
{
    if (w == 1024 && h == 768)
        return {left - 140, right - 170};
    if (w == 1024)
        return {-1, -1};
    if (w <= 800 && h <= 600)
        return {left - 50, right - 160};
    if (w > 1024 && h >= 600)
        return {left - 70, right - 200};
    return {-1, -1};
}

void CMainPaneDlg::AddAttributesGroup()
{
    m_pAttributesGroup = m_taskPanel->AddGroup(kAttributesGroupId, QStringLiteral("Attributes"));
    m_pAttributesGroup->SetExpandable(true);
}

void CMainPaneDlg::OnInitDialog()
{
    m_pAttributesGroup = nullptr;

    // Splitter bar over its place, with the drag range for this screen.
    const QRect r = m_stcSplitterPlace->geometry();
    m_splitter->Create(r, this, 1095);
    QSize screen(1280, 1024);
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->size();
    const auto range = SplitterRangeForScreen(screen.width(), screen.height(), r.left(), r.right());
    if (range.first != -1 || range.second != -1)
        m_splitter->SetRange(range.first, range.second);
    m_splitter->hide();

    // The "Attributes" panel.
    AddAttributesGroup();
    m_taskPanel->setGeometry(10, 10, 40, 68);
    m_taskPanel->hide();

    LayoutControls(width(), height());

    m_listTable.hide();
    m_tree->hide();
    m_btnRecover->show();

    m_btnRecover->setToolTip(QStringLiteral(" Start Recovery... "));
    m_btnBack->setToolTip(QStringLiteral("Back... "));
    m_btnSave->setToolTip(QStringLiteral("Start Saving... "));
    m_btnStop->setToolTip(QStringLiteral(" Stop..."));
    m_btnBrowse->setToolTip(QStringLiteral("Browse Corrupted DB Folder..."));
    // One image per button, for its normal and its highlighted look.
    m_btnRecover->setIcon(PaneButtonImage(0));
    m_btnStop->setIcon(PaneButtonImage(1));
    m_btnSave->setIcon(PaneButtonImage(2));
    m_btnBrowse->setIcon(PaneButtonImage(3));
    m_btnBack->setIcon(PaneButtonImage(4));
    m_btnCancel->setIcon(PaneButtonImage(5));
    m_btnRecover->setEnabled(true);
    m_btnBrowse->setEnabled(true);

    m_lblRecordCount->SetBkColor(Qt::white, QColor(0, 0, 0), 0);
    m_lblInfo->SetBkColor(Qt::white, QColor(0, 0, 0), 0);
    m_lblInfo->hide();
    // No table has been previewed yet: the count label shows once a retrieval runs.
    m_lblRecordCount->hide();

    m_imageList.clear();
    for (int image = kImageRoot; image <= kImageViews; ++image)
        m_imageList << PaneTreeImage(image);
    m_hRootItem = InsertTreeItem(nullptr, QString::fromLatin1(kRootText), kImageRoot, kItemNone);
    m_hRootItem->setExpanded(true);

    HideObjectControls();

    m_fontText = QFont(QStringLiteral("Regular"));
    m_fontText.setPointSize(10);
    m_stcPrompt->setFont(m_fontText);
    m_editText->setFont(m_fontText);
    m_editText->SetBkColor(QColor(216, 229, 242));
    m_fontFolder = QFont(QStringLiteral("Ms Sans Serif"));
    m_fontFolder.setStyleHint(QFont::SansSerif);
    m_fontFolder.setPixelSize(16);
    m_fontFolder.setWeight(QFont::Normal);
    m_editFolder->setFont(m_fontFolder);

    // The first control of the dialog takes the focus, so Space or Enter at start never
    // opens the folder dialog.
    m_editFolder->setFocus();

    g_strTempFolder = GetTempDir();
    if (!g_strTempFolder.isEmpty()) {
        g_strLastFolderFile = PathJoin(g_strTempFolder, QStringLiteral("dbPath.txt"));
        m_strLastFolder = LoadLastFolder();
    }
}

QTreeWidgetItem *CMainPaneDlg::InsertTreeItem(QTreeWidgetItem *parent, const QString &text, int image, int itemData)
{
    auto *item = new QTreeWidgetItem();
    item->setText(0, text);
    item->setToolTip(0, text); // the whole name where the tree cuts it short
    item->setIcon(0, m_imageList.value(image));
    item->setData(0, Qt::UserRole, itemData);
    item->setData(0, Qt::UserRole + 1, image);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Unchecked);
    if (parent != nullptr)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    return item;
}

void CMainPaneDlg::LayoutControls(int cx, int cy)
{
    const int T = m_tree->width() - 2 * m_tree->frameWidth();
    Place(m_tree, 20, 30, T - 20, cy - 260);
    Place(m_splitter, T + 2, 30, 4, cy - 120);
    Place(m_editText, T + 8, 30, cx + 142 - T, cy - 170);
    Place(&m_listTable, T + 8, 30, cx + 142 - T, cy - 170);
    Place(m_taskPanel, 20, cy - 200, T - 20, 120);
    Place(m_lblInfo, T + 8, cy - 130, cx - 428 - T, 50);
    // The count follows "Retrieved records :" on the info label's last line; where this
    // font sets that text wider than the dialog font did, the count moves right with it.
    const int afterText = T + 8 + m_lblInfo->fontMetrics().horizontalAdvance(QStringLiteral("Retrieved records : ")) + 6;
    const int countX = std::max(T + 100, afterText);
    Place(m_lblRecordCount, countX, cy - 103, cx - 250 - T - (countX - T - 100), 23);
    m_nInfoGrowth = 0;
    FitInfoLabel();
}

void CMainPaneDlg::FitInfoLabel()
{
    if (m_lblInfo == nullptr || m_editText == nullptr)
        return;
    const int base = m_lblInfo->height() - m_nInfoGrowth;
    int growth = std::max(0, m_lblInfo->TextHeight(m_lblInfo->width()) - base);
    // The preview above gives up no more than it has.
    const int listRoom = std::min(m_listTable.height(), m_editText->height()) + m_nInfoGrowth;
    growth = std::min(growth, std::max(0, listRoom));
    const int delta = growth - m_nInfoGrowth;
    if (delta == 0)
        return;
    m_nInfoGrowth = growth;
    Place(m_lblInfo, m_lblInfo->x(), m_lblInfo->y() - delta, m_lblInfo->width(), m_lblInfo->height() + delta);
    Place(m_lblRecordCount, m_lblRecordCount->x(), m_lblRecordCount->y() - delta, m_lblRecordCount->width(),
          m_lblRecordCount->height());
    for (QWidget *w : {static_cast<QWidget *>(&m_listTable), static_cast<QWidget *>(m_editText)})
        Place(w, w->x(), w->y(), w->width(), w->height() - delta);
}

void CMainPaneDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    const int h = cy / 2;
    Place(m_editFolder, 150, h - 22, cx - 400, 30);
    Place(m_stcPrompt, 150, h - 43, cx - 400, 16);
    Place(m_btnBrowse, cx - 220, h - 22, 88, 30);
    auto keepXY = [](QWidget *w, int width, int height) {
        if (w != nullptr)
            Place(w, w->x(), w->y(), width, height);
    };
    keepXY(&m_listTable, cx - 30 - m_listTable.x(), cy - 80 - m_listTable.y());
    keepXY(m_editText, cx - 30 - m_editText->x(), cy - 80 - m_editText->y());
    keepXY(m_tree, m_tree->width(), cy - 150 - m_tree->y());
    keepXY(m_splitter, m_splitter->width(), cy - 30 - m_splitter->y());
    Place(m_taskPanel, m_taskPanel->x(), cy - 150, m_taskPanel->width(), 120);
    Place(m_lblInfo, m_lblInfo->x(), cy - 70, cx - 230 - m_lblInfo->x(), 40);
    Place(m_lblRecordCount, m_lblRecordCount->x(), cy - 43, cx - 230 - m_lblRecordCount->x(), 13);
    Place(m_btnBack, cx - 218, cy - 45, 88, 30);
    Place(m_btnRecover, cx - 118, cy - 45, 88, 30);
    Place(m_btnSave, cx - 118, cy - 45, 88, 30);
    Place(m_btnStop, cx - 118, cy - 45, 88, 30);
    m_nInfoGrowth = 0;
    FitInfoLabel();
}

void CMainPaneDlg::MoveSplitterControls(int delta)
{
    CSplitterBar::ChangeWidth(m_tree, delta, 1);
    CSplitterBar::ChangeWidth(m_taskPanel, delta, 1);
    CSplitterBar::ChangeWidth(&m_listTable, -delta, 2);
    CSplitterBar::ChangeWidth(m_editText, -delta, 2);
    CSplitterBar::ChangeWidth(m_lblInfo, -delta, 2);
    CSplitterBar::ChangeWidth(m_lblRecordCount, -delta, 2);
    FitInfoLabel();
    update();
}

void CMainPaneDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const bool loaded = m_nRecoverCount != 0;
    if (!loaded)
        DrawBitmapAt(painter, kBitmapLogoBanner, QPoint(0, 0));
    else
        DrawBitmapAt(painter, kBitmapTopLeftCorner, QPoint(0, 0));
    DrawBitmapAt(painter, kBitmapTopRightCorner, QPoint(w - 104, 0));
    if (!loaded) {
        DrawBitmapAt(painter, kBitmapBottomLeftCorner, QPoint(0, h - 35));
        DrawBitmapAt(painter, kBitmapBottomRightCorner, QPoint(w - 52, h - 35));
    }
    painter.fillRect(QRect(QPoint(w - 10, 100), QPoint(w - 1, h - 1)), kBandColour);
    painter.fillRect(QRect(QPoint(0, 105), QPoint(9, h - 1)), kBandColour);
    painter.fillRect(QRect(QPoint(0, h - 8), QPoint(w - 1, h - 1)), kBandColour);
    if (m_nRecoverCount == 1)
        painter.fillRect(QRect(QPoint(104, 0), QPoint(w - 133, 5)), kBandColour);
    // Without the logo banner the top edge starts where the plain corner piece ends, so no
    // white box is left between the two above the tree.
    if (!loaded)
        StretchBitmapAt(painter, kBitmapTopEdge, QPoint(425, 0), w - 500);
    else
        StretchBitmapAt(painter, kBitmapTopEdge, QPoint(104, 0), w - 208);
    if (!loaded)
        painter.fillRect(QRect(QPoint(0, h - 57), QPoint(w - 1, h - 56)), kBandColour);
}

namespace {

bool TakesTabFocus(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The control itself, or for a control made of parts (the "Attributes" panel) its first
// part that takes the focus.
QWidget *TabTarget(QWidget *control)
{
    if (control == nullptr || !control->isVisible())
        return nullptr;
    if (TakesTabFocus(control))
        return control;
    for (QWidget *child : control->findChildren<QWidget *>())
        if (TakesTabFocus(child))
            return child;
    return nullptr;
}

} // namespace

QList<QWidget *> CMainPaneDlg::TabOrder() const
{
    // The dialog's own order: folder field, Browse, Recover, then tree, preview list, Back,
    // Save, Stop, Cancel and the text pane; the "Attributes" panel, made later, comes last.
    return {m_editFolder, m_btnBrowse, m_btnRecover, m_tree,     const_cast<CTableListCtrl *>(&m_listTable),
            m_btnBack,    m_btnSave,   m_btnStop,    m_btnCancel, m_editText, m_taskPanel};
}

bool CMainPaneDlg::focusNextPrevChild(bool next)
{
    // The pane's controls are created in the reverse of the dialog's order, and some are
    // made of several widgets, so the order is kept here rather than in Qt's focus chain.
    const QList<QWidget *> order = TabOrder();
    const QWidget *focus = QApplication::focusWidget();
    qsizetype current = -1;
    for (qsizetype i = 0; i < order.size() && current < 0; ++i)
        if (focus != nullptr && order[i] != nullptr && (order[i] == focus || order[i]->isAncestorOf(focus)))
            current = i;
    if (current < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype n = order.size();
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i = ((current + (next ? step : -step)) % n + n) % n;
        if (QWidget *target = TabTarget(order[i])) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void CMainPaneDlg::DisableTree()
{
    const QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = focus != nullptr && (focus == m_tree || m_tree->isAncestorOf(focus));
    m_tree->setEnabled(false);
    if (hadFocus) {
        m_bTreeLostFocus = true;
        m_focusWhileTreeDisabled = QApplication::focusWidget();
    }
}

void CMainPaneDlg::EnableTree()
{
    m_tree->setEnabled(true);
    if (!m_bTreeLostFocus)
        return;
    m_bTreeLostFocus = false;
    // Only where the focus went then: a control the user chose since keeps it.
    if (QApplication::focusWidget() == m_focusWhileTreeDisabled.data() && m_tree->isVisible())
        m_tree->setFocus(Qt::OtherFocusReason);
    m_focusWhileTreeDisabled = nullptr;
}

// ---------------------------------------------------------------------------------------
// Paths and the last-folder file

void CMainPaneDlg::SetDatabasePath(const QString &path)
{
    m_strDatabasePath = path;
}

QString CMainPaneDlg::GetDatabasePath() const
{
    return m_strDatabasePath;
}

QString CMainPaneDlg::GetTablePath() const
{
    return m_strTablePath;
}

void CMainPaneDlg::SetSelectedTablePath(const QString &path)
{
    m_strTablePath = path;
}

void CMainPaneDlg::SaveLastFolder(const QString &, const QString &folder)
{
    if (g_strLastFolderFile.isEmpty())
        return;
    // A character without a one-byte form ends what the file keeps.
    QString kept = folder;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept.at(i).unicode() > 0xFF) {
            kept.truncate(i);
            break;
        }
    }
    COneByteFile file;
    if (!file.Open(g_strLastFolderFile, COneByteFile::Text))
        return;
    file.WriteString(kept);
    file.Close();
}

QString CMainPaneDlg::LoadLastFolder()
{
    if (g_strLastFolderFile.isEmpty())
        return QString();
    QFile file(g_strLastFolderFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray line = file.readLine();
    // Text mode: a CR LF line end reads as a line feed.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}

QString CMainPaneDlg::GetTempDir()
{
    QString problem;
    QString dir = TempFolder(&problem);
    if (dir.isEmpty()) {
        // Without a private folder the last folder is neither read nor written.
        qWarning("The last database folder is not kept: %s", qUtf8Printable(problem));
        return dir;
    }
    if (!dir.endsWith(kPathSeparator))
        dir += kPathSeparator;
    return dir;
}

QString CMainPaneDlg::GetDatabaseName(const QString &path)
{
    return ::GetDatabaseName(path);
}

QTreeWidgetItem *CMainPaneDlg::FindObjectNode(QTreeWidgetItem *parent, const QString &table, const QString &group) const
{
    if (parent == nullptr)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (child->text(0) != table)
            continue;
        for (int j = 0; j < child->childCount(); ++j) {
            if (child->child(j)->text(0) == group)
                return child->child(j);
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Show and hide

void CMainPaneDlg::ShowFolderControls()
{
    m_editFolder->show();
    m_btnBrowse->show();
    m_btnRecover->show();
}

void CMainPaneDlg::HideObjectControls()
{
    m_tree->hide();
    m_listTable.hide();
    m_splitter->hide();
    m_btnBack->hide();
    m_btnSave->hide();
    m_btnStop->hide();
}

void CMainPaneDlg::ShowSaveAfterTick()
{
    m_btnSave->setVisible(!m_bRetrieving);
}

void CMainPaneDlg::SetTextPane(const QString &text)
{
    m_strTextPane = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_editText->setPlainText(shown);
}

// ---------------------------------------------------------------------------------------
// Handlers

void CMainPaneDlg::OnBrowse()
{
    m_strLastFolder = LoadLastFolder();
    CFolderDialog dialog(QStringLiteral("Browse Corrupted MySQL Database folder"), m_strLastFolder, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_strLastFolder = dialog.GetFolderPath();
    m_strBrowseFolder = m_strLastFolder;
    m_editFolder->setText(m_strLastFolder);
    SetDatabasePath(m_strLastFolder);
}

void CMainPaneDlg::OnRecover()
{
    const QString f = m_editFolder->text();
    if (f.isEmpty()) {
        OnBrowse();
        return;
    }
    if (!QFileInfo::exists(f)) {
        ShowMessageBox(QStringLiteral("Please select a valid file path"), MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    if (!FolderHasFrmFiles(f)) {
        ShowMessageBox(QStringLiteral("Please select valid MySQL database folder"), MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    if (m_nRecoverCount > 0)
        return;

    if (g_bAttributesGroupRemoved)
        AddAttributesGroup();

    m_editFolder->hide();
    m_btnBrowse->hide();
    m_tree->show();
    m_taskPanel->show();
    m_lblInfo->show();
    m_editText->show();
    m_splitter->show();
    m_btnRecover->hide();
    m_btnBack->show();
    m_btnSave->show();
    m_stcPrompt->hide();

    m_hDatabaseItem = InsertTreeItem(m_hRootItem, f, kImageDatabase, kItemDatabase);
    m_hRootItem->setExpanded(true);
    SetDatabasePath(f);
    m_hDatabaseItem->setData(0, Qt::UserRole, kItemDatabase);

    SaveLastFolder(g_strTempFolder, f);
    StartFolderScan(f);

    SetStatusLineText(QStringLiteral("Ready"));
    m_nRecoverCount = 1;
    // The folder controls are gone; the first of the loaded state's controls takes over.
    m_tree->setFocus();
    update();
}

void CMainPaneDlg::StartFolderScan(const QString &folder)
{
    // An earlier scan abandoned by Back has been told to stop; make sure it has ended.
    JoinFolderScan();
    ++m_nScanGeneration;
    m_catalogue->Clear();
    m_scanNodes.clear();
    const int rootId = m_catalogue->NewNodeId();
    m_catalogue->AddNode(rootId, 0, m_hRootItem->text(0), kImageRoot, kItemNone);
    m_scanNodes.insert(rootId, m_hRootItem);
    const int databaseId = m_catalogue->NewNodeId();
    m_catalogue->AddNode(databaseId, rootId, folder, kImageDatabase, kItemDatabase);
    m_scanNodes.insert(databaseId, m_hDatabaseItem);

    auto sink = std::make_shared<CPaneCatalogueSink>(this, m_nScanGeneration);
    auto scan = std::make_shared<CFolderScan>(*sink, *m_catalogue, GetDatabasePath(), m_editFolder->text(), databaseId);
    m_scanSink = sink;
    m_scan = scan;
    m_bScanning = true;
    m_scanThread = std::thread([this, scan, sink] { ScanFolderThreadProc(*scan, m_bScanning); });
}

void CMainPaneDlg::JoinFolderScan()
{
    if (m_scanThread.joinable())
        m_scanThread.join();
}

void CMainPaneDlg::WaitForFolderScan()
{
    JoinFolderScan();
    QCoreApplication::sendPostedEvents();
}

void CMainPaneDlg::StopFolderScan()
{
    if (m_scan)
        m_scan->RequestStop();
    JoinFolderScan();
}

void CMainPaneDlg::OnBack()
{
    if (m_bRetrieving) {
        ShowMessageBox(QStringLiteral("Retrieving Records is on progress....Please wait..."), MsgIcon::None,
                       MsgButtons::Ok);
        return;
    }
    // A scan still running belongs to the folder being left: end it, and drop what it has
    // still queued, so nothing of it reaches the next Recover's tree and lists.
    StopFolderScan();
    ++m_nScanGeneration;
    // A retrieval told to stop may still be handing over its last rows.
    StopAndWaitForWorker();

    SetStatusLineText(QStringLiteral("Please wait..."));
    m_tree->clear();
    m_scanNodes.clear();
    m_hDatabaseItem = nullptr;
    m_listTable.previewModel()->Clear();
    SetStatusLineText(QStringLiteral("Ready"));

    HideObjectControls();
    ShowFolderControls();

    m_hRootItem = InsertTreeItem(nullptr, QString::fromLatin1(kRootText), kImageTable, kItemNone);
    m_lblInfo->hide();

    g_arrSelectedViews.clear();
    g_arrSelectedTriggers.clear();
    g_arrSelectedKeys.clear();
    g_arrSelectedTables.clear();
    SetTextPane(QString());
    g_nSaveMode = 0;

    m_lblInfo->SetText(QString());
    m_editText->hide();
    m_taskPanel->hide();

    m_taskPanel->RemoveAllGroups();
    m_pAttributesGroup = nullptr;
    g_bAttributesGroupRemoved = 1;

    m_stcPrompt->show();
    m_btnSave->hide();
    m_lblRecordCount->hide();

    m_nRecoverCount = 0;
    m_editFolder->setFocus();
    update();
}

CMainPaneDlg::SavingDialogRunner CMainPaneDlg::SetSavingDialogRunner(SavingDialogRunner runner)
{
    SavingDialogRunner previous = std::move(SavingRunner());
    SavingRunner() = std::move(runner);
    return previous;
}

void CMainPaneDlg::OnSave()
{
    g_strCurrentObject.clear();
    if (m_bRetrieving) {
        ShowMessageBox(QStringLiteral("Please stop the data retrieving process before saving"), MsgIcon::None,
                       MsgButtons::Ok);
        return;
    }
    // A leaf of a table is ticked only with its table; a view without a table node (one over
    // no table of the folder) is ticked on its own, and is worth a save by itself: a folder
    // may hold nothing else.
    if (g_arrSelectedTables.isEmpty() && g_arrSelectedViews.isEmpty() && g_arrSelectedTriggers.isEmpty() &&
        g_arrSelectedKeys.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please select Object(s) to save."), MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // A retrieval stopped a moment ago may still be finishing its last row in the preview
    // list, which the save goes on to use.
    StopAndWaitForWorker();
    CSavingSource source;
    source.strDatabasePath = GetDatabasePath();
    source.pRecoverCount = &m_nRecoverCount;
    source.pPreviewDefinition = &m_listTable.m_definition;
    // Built without a parent of its own, the dialog is owned by the main window, as such a
    // dialog is on Windows: it opens over the main window and stays in front of it.
    CSavingModeDlg dialog(window(), source);
    if (SavingRunner())
        SavingRunner()(dialog);
    else
        dialog.exec();
}

void CMainPaneDlg::OnStop()
{
    if (!m_bRetrieving)
        return;
    if (ShowMessageBox(QStringLiteral("Do you really want to stop current retrieving process"), MsgIcon::Question,
                       MsgButtons::YesNo) != IDYES)
        return;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_bRetrieving = 0;
        g_bRetrieving = 0;
    }
    m_btnBack->show();
    m_btnSave->show();
    m_btnStop->hide();
    update();
}

void CMainPaneDlg::OnCancel()
{
    if (m_bRetrieving) {
        ShowMessageBox(QStringLiteral("Please Stop Recovery Process First!!!"), MsgIcon::None, MsgButtons::Ok);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Do you really want to exit ?"), MsgIcon::Question, MsgButtons::YesNo) != IDYES)
        return;
    if (CMainWndCommands *mainWnd = g_pMainWnd)
        mainWnd->CloseWithoutPrompt();
    else if (QWidget *top = window())
        top->close();
}

// ---------------------------------------------------------------------------------------
// The key filter

namespace {

bool IsInside(const QObject *object, const QWidget *ancestor)
{
    for (const QObject *o = object; o != nullptr; o = o->parent()) {
        if (o == ancestor)
            return true;
        if (o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow())
            return false;
    }
    return false;
}

} // namespace

bool CMainPaneDlg::HandlesShortcut(QKeyEvent *event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    const bool loaded = m_nRecoverCount == 1;
    const int key = event->key();
    if (mods == Qt::AltModifier) {
        switch (key) {
        case Qt::Key_O: return !loaded;
        case Qt::Key_R:
        case Qt::Key_C:
        case Qt::Key_B: return true;
        case Qt::Key_S: return loaded;
        default: return false;
        }
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C:
        case Qt::Key_S:
        case Qt::Key_R:
        case Qt::Key_B: return true;
        case Qt::Key_O: return !loaded;
        default: return false;
        }
    }
    return false;
}

bool CMainPaneDlg::PreTranslateKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    const bool loaded = m_nRecoverCount == 1;

    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return false; // on to the focused control; no button is pressed
    if (mods == Qt::ControlModifier && key == Qt::Key_C)
        return true; // swallowed

    // Alt and Ctrl share their commands, except that Alt+C (Ctrl+C was swallowed above)
    // cancels and Alt+S does nothing before a folder is loaded.
    if (mods == Qt::AltModifier || mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_O:
            if (!loaded) {
                OnBrowse();
                return true;
            }
            return false;
        case Qt::Key_R: OnRecover(); return true;
        case Qt::Key_C: OnCancel(); return true;
        case Qt::Key_S:
            if (mods == Qt::AltModifier && !loaded)
                return false;
            if (m_bRetrieving && loaded)
                OnStop();
            else
                OnSave();
            return true;
        case Qt::Key_B: OnBack(); return true;
        default: break;
        }
    }
    // The dialog's own key handling: Escape is its Cancel.
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        OnCancel();
        return true;
    }
    return false;
}

bool CMainPaneDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    if (!IsInside(watched, this))
        return QWidget::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the keys this pane handles, so no button mnemonic or menu shortcut fires
        // as well; the key press then comes here.
        const bool escape = keyEvent->key() == Qt::Key_Escape && keyEvent->modifiers() == Qt::NoModifier;
        if (HandlesShortcut(keyEvent) || escape) {
            event->accept();
            return true;
        }
        return false;
    }
    // A key press not handled here may come back on its way up to the parents; the filter
    // acts only when it consumes the key, so a second look changes nothing.
    if (PreTranslateKey(keyEvent)) {
        event->accept();
        return true;
    }
    return false;
}
