/*
 * Fills a conversion record field by field straight from the device, so a short read can leave
 * earlier fields changed.
 */
#include "song/CProConvTable.h"

#include "song/ModelFileFields.h"

qint64 CProConvTable::ReadRecord(QIODevice& device)
{
    if (!modelfile::isOpenReadOnly(device))
        return 0;
    if (!modelfile::readByte(device, bankMsb) || !modelfile::readByte(device, bankLsb) ||
        !modelfile::readByte(device, program) || !modelfile::readInt32(device, category))
        return -1;
    return 7;
}
