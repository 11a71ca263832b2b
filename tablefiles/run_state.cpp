#include "tablefiles/run_state.h"

std::atomic<int> g_bRetrieving{0};
std::atomic<int> g_nSaveMode{0};
std::atomic<int> g_nRecordIndex{-1};

namespace {
thread_local std::atomic<int> *t_pRecordIndex = nullptr;
}

std::atomic<int> &ThreadRecordIndex()
{
    return t_pRecordIndex ? *t_pRecordIndex : g_nRecordIndex;
}

void SetThreadRecordIndex(std::atomic<int> *own)
{
    t_pRecordIndex = own;
}
long long g_llDataFileSize = 0;
thread_local int g_nBlockLength = 0;
int g_nSetColumns = 0;
QString g_strCurrentObject;
QString g_strBitText;
QString g_strBlobSizeText;
int g_nSetBitCount = 0;
std::vector<int> g_arrSetBitPositions;
QStringList g_arrViewNames;
QStringList g_arrViewBaseTables;
QStringList g_arrTriggerNames;
QStringList g_arrTriggerTables;
QStringList g_arrPkTables;
QStringList g_arrPkFields;
int g_nTableCount = 0;
