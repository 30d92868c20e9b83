#pragma once
// The program's messages, English and German (UTF-8 on this host).

#include "text/text_pair.hxx"

namespace vyk::msg {

// Command line and start-up.
inline constexpr TextPair FileNotFound{ "File not found: ", "Datei fehlt: " };
inline constexpr TextPair IllegalSwitch{ "illegal switch: ", "ungültiger Schalter: " };
inline constexpr TextPair IllegalParameter{ "illegal parameter: ", "ungültiger Parameter: " };
inline constexpr TextPair InvalidDszLog{ "invalid DSZ log file", "ungültiges GSZ-Logfile" };
inline constexpr TextPair InvalidVykLog{ "invalid VYK log file", "ungültiges VYK-Logfile" };
inline constexpr TextPair TimeFormsCombined{ "-t and -xt cannot be combined",
                                             "-t und -xt können nicht gleichzeitig verwendet werden" };
inline constexpr TextPair MissingMode{ "Missing parameter 'sz' or 'rz'", "Parameter 'sz' oder 'rz' fehlt" };
inline constexpr TextPair HintLine{ "Type VYK without parameters or perform RTFM for help.",
                                    "Starten Sie VYK ohne Parameter oder lesen Sie VYK.DOC für weitere Erläuterungen." };
inline constexpr TextPair TooManyFiles{ "sz: too many files", "sz: zu viele Dateien" };
inline constexpr TextPair IllegalTarget{ "Illegal directory or file name: ", "Ungültiger Verzeichnis- oder Dateiname: " };
inline constexpr TextPair NestedTooDeeply{ "parameter files nested too deeply: ", "Parameter-Dateien zu tief verschachtelt: " };

inline constexpr TextPair Warning{ "Warning: ", "Warnung: " };
inline constexpr TextPair Error{ "Error: ", "Fehler: " };
inline constexpr TextPair NoPort{ "No COM port specified.", "keine Schnittstelle angegeben" };
inline constexpr TextPair NeedFossil{ "COM ports above 4 need FOSSIL driver",
                                      "Für Schnittstellen über COM4 ist ein FOSSIL-Treiber nötig" };
inline constexpr TextPair NoFilesToSend{ "No files to send!", "Keine Dateien zu senden!" };
inline constexpr TextPair NoFossil{ "No FOSSIL driver installed.", "kein FOSSIL-Treiber installiert" };
inline constexpr TextPair IllegalTriggerLevel{ "illegal FIFO trigger level", "ungültiger FIFO-Triggerlevel" };
inline constexpr TextPair Os2WithDv{ "-os2 and -dv cannot be combined", "-os2 und -dv können nicht gleichzeitig verwendet werden" };
inline constexpr TextPair NoOs2{ "no OS/2 present - -os2 will be ignored", "kein OS/2 vorhanden; -os2 wird ignoriert" };
// The DOS hardware switches, accepted for the scripts that pass them.
inline constexpr TextPair NoFifoSwitchHere{ "switch -n has no effect on this host",
                                            "Schalter -n hat auf diesem System keine Wirkung" };
inline constexpr TextPair NoTriggerLevelHere{ "switch -tl has no effect on this host",
                                              "Schalter -tl hat auf diesem System keine Wirkung" };
inline constexpr TextPair NoDesqViewHere{ "switch -dv has no effect on this host",
                                          "Schalter -dv hat auf diesem System keine Wirkung" };
inline constexpr TextPair NoPortAddressHere{ "port address and IRQ (-cXXX,YY) have no effect on this host",
                                             "Schnittstellen-Adresse und IRQ (-cXXX,YY) haben auf diesem System keine Wirkung" };
inline constexpr TextPair SwitchNIgnored{ "switch -n will be ignored", "Schalter -n wird ignoriert" };
inline constexpr TextPair SwitchTlIgnored{ "switch -tl will be ignored", "Schalter -tl wird ignoriert" };
inline constexpr TextPair IllegalMailPath{ "illegal Fido Mail path", "ungültiges Fido-Mailverzeichnis" };

inline constexpr TextPair NoCarrierOn{ "No Carrier Detect on ", "kein Carrier-Signal auf " };
inline constexpr TextPair CtsLowOn{ "CTS low on ", "kein CTS-Signal auf " };

inline constexpr TextPair TransferSuccessful{ "Transfer successful.", "Übertragung erfolgreich" };
inline constexpr TextPair TransferAborted{ "Transfer aborted", "Übertragung abgebrochen" };
inline constexpr TextPair PressAnyKey{ "Press any key ...", "Taste drücken ..." };

// Line layer.
inline constexpr TextPair CarrierLost{ "Carrier lost", "kein Carrier" };
inline constexpr TextPair HeaderError{ "Header Error", "fehlerhafter Header" };
inline constexpr TextPair SenderCancelled{ "Sender cancelled", "Abbruch durch Sender" };
inline constexpr TextPair PacketTooLong{ "Data packet too long", "überlanges Datenpaket" };
inline constexpr TextPair Timeout{ "Timeout", "Timeout" };
inline constexpr TextPair Garbage{ "Received garbage", "Müll auf der Leitung" };

// Batch start and end, shared by both directions.
inline constexpr TextPair WaitingForReceiver{ "Waiting for receiver ...", "warte auf Empfänger" };
inline constexpr TextPair WaitingForSender{ "Waiting for sender ...", "warte auf Sender ..." };
inline constexpr TextPair EmptyBatchSending{ "Empty batch transfer", "leerer Batch-Transfer" };
inline constexpr TextPair EmptyBatchReceiving{ "Empty batch transfer", "leerer Batchtransfer" };
inline constexpr TextPair ZmodemEcho{ "got Zmodem echo", "kein Sender vorhanden" };

// Sender.
inline constexpr TextPair CantOpenFile{ "Can't open file", "kann Datei nicht öffnen" };
inline constexpr TextPair ErrorOpeningFile{ "Error opening file", "Fehler beim Dateiöffnen" };
inline constexpr TextPair SendingData{ "Sending Data", "sende Daten" };
inline constexpr TextPair FileAlreadyExists{ "File already exists", "Datei ist schon vorhanden" };
inline constexpr TextPair ReceiverCannotOpen{ "Receiver cannot open file!", "Gegenstelle kann Datei nicht öffnen" };
inline constexpr TextPair FilePositioningError{ "File positioning error", "Dateipositionierungsfehler" };
inline constexpr TextPair DiskReadError{ "Disk read error", "Pladdenlesefehler" };
inline constexpr TextPair FileOk{ "File ok", "Datei ok" };
inline constexpr TextPair SkippingFile{ "Skipping file", "überspringe Datei" };
inline constexpr TextPair WaitingForFileSending{ "Waiting for file...", "warte auf Datei ..." };
inline constexpr TextPair Break{ "Break", "Abbruch" };
inline constexpr TextPair BadCrc{ ": Bad CRC", ": CRC-Fehler" };
inline constexpr TextPair FileSeekError{ "File seek error", "Dateisuchfehler" };
inline constexpr TextPair Oops{ "Oops !?", "Oops !?" };

// Receiver.
inline constexpr TextPair ReceivingDataFiles{ "Receiving Data", "empfange Daten" };
inline constexpr TextPair ReceivingData{ "Receiving data", "empfange Daten" };
inline constexpr TextPair FileOkReceived{ "File ok.", "Datei ok" };
inline constexpr TextPair WaitingForFile{ "Waiting for file ...", "warte auf Datei ..." };
inline constexpr TextPair TimeoutSuffix{ ": Timeout", ": Timeout" };
inline constexpr TextPair DiskWriteError{ "Disk write error", "Pladdenschreibfehler" };
inline constexpr TextPair SkippingFailed{ "File skipping failed", "Überspringen nicht möglich" };
inline constexpr TextPair BadPosition{ "Bad position", "falsche Dateiposition" };
inline constexpr TextPair FileCompleteSkipped{ "File complete & skipped", "überspringe vollständige Datei" };
inline constexpr TextPair ErrorOpening{ "Error opening ", "Fehler beim Öffnen von " };
inline constexpr TextPair ErrorPositioning{ "Error positioning file", "Dateipositionierungsfehler" };
inline constexpr TextPair RecoveringFrom{ "Recovering from position ", "Crash Recovery bei Position " };
inline constexpr TextPair SkippingLargeFile{ "skipping large file", "große Datei wird überspringen" };
inline constexpr TextPair AlreadyExists{ " already exists", " ist bereits vorhanden" };
inline constexpr TextPair ReplacingFile{ "replacing existing file", "vorhandene Datei wird überschrieben" };
inline constexpr TextPair FileRenamed{ "File was renamed", "Datei wurde umbenannt" };
inline constexpr TextPair OldFileRenamed{ "Old file was renamed", "alte Datei wurde umbenannt" };

// Status screen and closing.
inline constexpr TextPair Sending{ "Sending", " senden" };
inline constexpr TextPair Receiving{ "Receiving", "empfangen" };
inline constexpr TextPair CpsTooLow{ "Error: cps rate too low", "Fehler: cps-Rate zu niedrig" };
inline constexpr TextPair TimeLimitExceeded{ "Time limit exceeded", "Zeitlimit überschritten" };
inline constexpr TextPair UserBreak{ "User Break - aborting", "Abbruch - Transfer wird beendet" };
inline constexpr TextPair ChatTimeExtended{ "Chat time extended for ", "Chat-Zeit um " };
inline constexpr TextPair ChatSeconds{ " seconds", " Sekunden verlängert" };
inline constexpr TextPair Done{ "Done.", "fertig" };
inline constexpr TextPair LabelFile{ "File", "Datei" };
inline constexpr TextPair LabelSize{ "Size", "Größe" };
inline constexpr TextPair LabelDone{ "Done", "Bytes" };
inline constexpr TextPair LabelTime{ "Time", "Zeit" };
inline constexpr TextPair LabelLeft{ "Left", "Rest" };
inline constexpr TextPair LabelErrors{ "Errors", "Fehler" };
inline constexpr TextPair LabelProgress{ "Progress", "Vorgang" };
inline constexpr TextPair Of{ " of ", " von " };

} // namespace vyk::msg
