#pragma once
// Keystroke recorder: -kw records every key the program gets into kslog.txt, -kr replays that
// file as if the keys were typed.

#include <cstddef>
#include <cstdint>
#include <vector>

enum KeystrokeMode : uint8_t
{
    ksm_None = 0,
    ksm_Write = 1,
    ksm_Read = 2
};

class CKeyStrokes
{
public:
    ~CKeyStrokes() { Persist(); }

    void SetMode( KeystrokeMode mode ) { ksmode = mode; }
    bool InReadMode() const { return ksm_Read == ksmode; }
    bool KeystrokeAvailable() const { return InReadMode() && !keys.empty(); }
    size_t Count() const { return keys.size(); }
    uint16_t Peek() const { return keys.empty() ? 0 : keys.front(); }
    void ConsumeNext();
    void Append( uint16_t key ); // records when in write mode
    void Restore();              // loads kslog.txt
    void Persist();              // writes kslog.txt when recording

private:
    std::vector<uint16_t> keys; // (scan << 8) | character, oldest first
    KeystrokeMode ksmode = ksm_None;
    bool persisted = false;
};

extern CKeyStrokes g_keyStrokes;

constexpr const char * KeystrokeFileName = "kslog.txt";
