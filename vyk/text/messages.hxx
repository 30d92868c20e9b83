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
inline constexpr TextPair Os2WithDv{ "-os2 and -dv cannot be combined",
                                     "-os2 und -dv können nicht gleichzeitig verwendet werden" };
inline constexpr TextPair NoOs2{ "no OS/2 present - -os2 will be ignored", "kein OS/2 vorhanden; -os2 wird ignoriert" };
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

} // namespace vyk::msg
