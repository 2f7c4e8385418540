#pragma once

// What this processor offers beyond what the program is built for: looked up once, for
// the few scans that read 64 bytes at a time where it can.

namespace velmora::processor {

// AVX-512 with byte compares and masked loads (F, BW), and popcnt.
bool hasWideCompares();

// That, with byte permutes and compresses (VBMI, VBMI2), and bmi.
bool hasWidePermutes();

} // namespace velmora::processor
