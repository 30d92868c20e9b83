#pragma once
// Where a received file goes and under which name: the sender's name is outside input, so it
// is cleaned to a DOS-style 8.3 name before anything is created, and with "-s" only the
// harmless directory parts of its path are kept below the target directory.

#include "cli/settings.hxx"
#include "port/host_file.hxx"

#include <filesystem>
#include <string>

namespace vyk {

struct NameRules
{
    ReceiveTarget target;
    std::string fidoMailPath;    // empty: none
    bool anyDayBundles = false;  // "-fmx:"
    bool subdirectories = false; // "-s"
};

struct ReceivedName
{
    std::filesystem::path directory; // empty: the current directory
    std::string name;                // the cleaned DOS name
    std::filesystem::path full() const { return directory.empty() ? HostPath( name ) : directory / HostPath( name ); }
};

// A mail packet (".PKT") or a mail bundle ("xxxxxxxx.MO1"; any last character with
// `anyDay`), by its upper-case name.
bool IsMailName( const std::string & name, bool anyDay );

// A name without directory, in upper case, made fit for a DOS file system (steps that drop a
// leading dot, replace unsafe characters and cut to 8.3).
std::string CleanName( std::string name );

ReceivedName ChooseReceivedName( const std::string & rawName, const NameRules & rules );

} // namespace vyk
