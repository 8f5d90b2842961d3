#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// libFuzzer's bytes as a QByteArray, without a copy: the fuzzer's own buffer is sized to the input,
// so a read past its end is caught by AddressSanitizer.
inline QByteArray fuzzBytes(const uint8_t *data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken promise of the code under test: libFuzzer keeps the input as a crash.
[[noreturn]] inline void fuzzFail() {
    __builtin_trap();
}
