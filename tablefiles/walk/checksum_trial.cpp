#include "tablefiles/walk/checksum_trial.h"

#include "tablefiles/decode/dynamic_row_decoder.h"
#include "tablefiles/decode/row_decode_context.h"

namespace {

// The records tried at most.
constexpr int kTrialRecords = 16;

} // namespace

bool ChecksumFitsTable(const CRowDecodeContext &context, const CDataWindow &window, bool byDefinition)
{
    CRowDecodeContext unchecked = context;
    unchecked.LeaveChecksumUnchecked();
    const CColumnLayout &checked = context.PackedLayout(byDefinition);
    const CColumnLayout &plain = unchecked.PackedLayout(byDefinition);
    int readWithout = 0;
    // Block after block from the window's start, as long as the headers hold: a record in
    // one block is tried, a deleted block is stepped over, anything else ends the trial.
    int64_t offset = 0;
    for (int tried = 0; tried < kTrialRecords && offset + kMinimumBlockLength <= window.valid();) {
        CBlockInfo block;
        if (!ParseBlock(window.data() + offset, window.valid() - offset, block) ||
            !(block.Deleted() || (block.RowBlock() && block.dataLength > 0)))
            break;
        if (block.RowBlock()) {
            const int headerLength = block.headerLength;
            const int blockLength = static_cast<int>(block.dataLength);
            const int64_t position = window.start() + offset;
            auto reads = [&](const CRowDecodeContext &c, const CColumnLayout &layout) {
                return TryDynamicRow(c, layout, window, position, offset, headerLength, blockLength).result ==
                       RowDecodeResult::Ended;
            };
            if (reads(context, checked))
                return true;
            if (reads(unchecked, plain))
                ++readWithout;
            ++tried;
        }
        if (!BlockLengthHolds(block.blockLength))
            break;
        offset += block.blockLength;
    }
    return readWithout == 0;
}
