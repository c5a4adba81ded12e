// Feeds arbitrary bytes to the WAVE reader as a sound file: the header, then
// every sample block the player would ask for.

#include "core/Sounds.h"

#include <QBuffer>

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Seeks past the end of the input are the reader's business; their warnings are not.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer stream;
    stream.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    stream.open(QIODevice::ReadOnly);
    TWaveReader reader;
    if (!reader.Open(&stream))
        return 0;
    std::array<char, TOpenAL::TransferBytes> block{};
    while (reader.Read(block.data(), static_cast<int>(block.size())) > 0) {
    }
    return 0;
}
