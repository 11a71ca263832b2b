#include "tablefiles/walk/checksum_trial.h"

#include "platform/byte_order.h"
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
        const int type = window.ByteAt(offset);
        int64_t length = 0;
        if (type == 0) {
            length = byte_order::Be24(window.data(), window.valid(), offset + 1);
        } else {
            const CBlockHeader header = ReadBlockHeader(window, offset, false);
            if (!header.bKnownType || header.nBlockLength <= 0)
                break;
            length = int64_t(header.nHeaderLength) + header.nBlockLength + header.nTailLength;
            const int64_t position = window.start() + offset;
            auto reads = [&](const CRowDecodeContext &c, const CColumnLayout &layout) {
                return TryDynamicRow(c, layout, window, position, offset, header.nHeaderLength, header.nBlockLength)
                           .result == RowDecodeResult::Ended;
            };
            if (reads(context, checked))
                return true;
            if (reads(unchecked, plain))
                ++readWithout;
            ++tried;
        }
        if (length < kMinimumBlockLength || length % kBlockAlignment != 0)
            break;
        offset += length;
    }
    return readWithout == 0;
}
