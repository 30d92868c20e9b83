#pragma once
// What the sender and the receiver report to the person watching: the figures of the current
// file and the batch, the status line with its hold, the cps and time-limit checks, the
// keyboard (Esc, Ctrl-S, chat keys), the chat and the log lines. Drawing is optional: without
// a screen ("-nowin", or no terminal to draw on) the figures and checks still run.

#include "files/dos_time.hxx"
#include "screen/key_decoder.hxx"
#include "screen/text_screen.hxx"
#include "zmodem/link.hxx"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vyk {

// Where keys come from while a transfer runs; nothing when no key is waiting.
class KeySource
{
public:
    virtual ~KeySource() = default;
    virtual std::optional<Key> nextKey() = 0;
};

struct StatusConfig
{
    bool sending = true;
    bool batchMode = false;       // sending more than one file
    std::uint16_t minimumCps = 0; // "-z"; 0: none
    std::uint32_t timeLimitTicks = 0x7FFFFFFF;
    bool limitByT = false;
    bool limitByXt = false;
    std::uint32_t lineSpeed = 19200;
    std::string portText; // for the title line
    bool monochrome = false;
    std::array<std::uint8_t, 9> colours{ 0x70, 0x17, 0x7E, 0x7E, 0x74, 0x70, 0x17, 0x70, 0x74 };
    std::string logFile; // empty: no log
    bool ownLogFormat = false;
    bool keepBackslashes = false;
};

struct FileFigures
{
    std::string name; // empty: no file
    std::uint32_t size = 0;
    std::uint32_t startPosition = 0;
    std::uint32_t bytesThisTransfer = 0;
    std::optional<std::uint32_t> transferStart; // tick of the first data
    std::uint32_t blockSize = 0;                // 0: none shown
    bool crc32 = false;
    bool crcKnown = false;
    DosDateTime logStart; // date and time of the file's start, for the own log
    std::uint32_t logStartTick = 0;
    std::uint32_t done() const { return startPosition + bytesThisTransfer; }
};

struct BatchFigures
{
    std::uint32_t fileCounter = 0; // files shown so far
    std::uint32_t fileCount = 0;   // total announced or listed; 0: unknown
    std::uint64_t size = 0;        // 0: unknown
    std::uint64_t completedBytes = 0;
    std::uint64_t skippedBytes = 0; // resume offsets and skipped files
    std::optional<std::uint32_t> start;
};

class TransferStatus final : public LinkEvents
{
public:
    TransferStatus( TickClock & clock, const StatusConfig & config, int & exitCode, TextScreen * screen, KeySource * keys );
    void attach( ZmodemLink & link ) { link_ = &link; }

    // LinkEvents.
    bool serviceKeyboard() override;
    void status( const TextPair & text, bool held ) override { statusText( std::string( Say( text ) ), held ); }
    void chatCharacter( std::uint8_t character ) override;

    void statusText( const std::string & text, bool held );
    void refresh();
    void fileDisplay();
    void abortWithMessage( const TextPair & text );
    void chatBecameActive();
    bool chatExchanged() const { return lastChatActivity_ != 0; }
    void endOfTransferChatWait();
    void startBatchDisplay( std::uint32_t files, std::uint64_t bytes );

    // Ctrl-S while receiving.
    bool skipRequested() const { return skipRequested_; }
    void clearSkipRequest() { skipRequested_ = false; }

    void startFileLog();
    // One line per file when a log file was chosen.
    void logLine( char letter, const std::string & name, bool skipped, std::int64_t serial );

    FileFigures & file() { return file_; }
    BatchFigures & batch() { return batch_; }
    std::uint32_t shownCps() const { return shownCps_; }
    std::uint32_t now() { return clock_.now(); }
    // Shows the closing status ("Done." or "Transfer aborted") and keeps it on screen briefly;
    // after an abort (the user, a check, a flow-control time-out) the abort's message stays.
    void closingStatus( bool quick, bool beep, bool aborted );
    void setBeeper( std::function<void()> beeper ) { beeper_ = std::move( beeper ); }

private:
    struct ChatSide
    {
        int column = 0; // inside the side, from 0
        int row = 0;
    };

    std::uint8_t colour( int number ) const;
    int baseRow() const { return chatOpen_ ? 3 : 7; }
    int statusRow() const { return baseRow() + ( batchMode_ ? 13 : 12 ); }
    void drawFrame();
    void drawLabels();
    void drawValues();
    void drawStatusLine();
    void drawBars();
    void openChatWindow();
    void showChat( ChatSide & side, int firstColumn, std::uint8_t character );
    void sendChat( std::uint8_t character );
    bool serveKeys();
    void putNumber( int column, int row, std::uint64_t value, int width, std::uint8_t attr );
    void putTime( int column, int row, std::uint32_t seconds, std::uint8_t attr );
    void present();
    void updateCps( std::uint32_t ticks );
    void checkTimeLimit();

    TickClock & clock_;
    StatusConfig config_;
    int & exitCode_;
    TextScreen * screen_;
    KeySource * keys_;
    ZmodemLink * link_ = nullptr;
    FileFigures file_;
    BatchFigures batch_;
    bool batchMode_;
    std::string statusText_;
    std::string pendingText_;
    bool pending_ = false;
    std::uint32_t holdEnd_ = 0;
    bool holding_ = false;
    std::uint32_t shownCps_ = 0;
    bool cpsTakenOver_ = false;
    std::uint32_t batchCps_ = 0;
    std::optional<std::uint32_t> lowCpsStart_;
    std::uint32_t highestDrawn_ = 0;
    bool cutOff_ = false;
    bool skipRequested_ = false;
    bool chatOpen_ = false;
    std::uint32_t lastChatActivity_ = 0;
    bool chatEnd_ = false;
    bool inChatWait_ = false;
    ChatSide remote_;
    ChatSide local_;
    std::array<std::uint8_t, 40> fileBar_{};
    std::array<bool, 40> fileBarFilled_{};
    bool cpsLow_ = false;
    bool timeWarning_ = false;
    std::uint32_t batchSecondsLeft_ = 0;
    bool drawnOnce_ = false;
    std::uint32_t lastDrawTick_ = 0;
    std::function<void()> beeper_;
    bool servingKeys_ = false;
};

} // namespace vyk
