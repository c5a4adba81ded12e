#pragma once

#include "engine/JigHeader.h"

#include <QString>

#include <cstdint>
#include <vector>

// The records of count open trays, cascaded, as a saved game would hold them.
inline std::vector<TTrayRecord> benchTrayRecords(int32_t count)
{
    std::vector<TTrayRecord> records;
    for (int32_t n = 1; n <= count; ++n) {
        TTrayRecord r;
        r.TrayNo = uint16_t(n);
        r.Left = int16_t(n * 20);
        r.Top = int16_t(n * 10);
        r.Width = 300;
        r.Height = 200;
        r.ZOrder = n;
        r.Colour = 0x808080;
        r.Open = 1;
        r.Name.assign(QStringLiteral("Tray %1").arg(n));
        records.push_back(r);
    }
    return records;
}
