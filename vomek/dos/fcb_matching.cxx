#include "dos/fcb_matching.hxx"

#include "dos/directory_search.hxx"
#include "host/moxtrace.hxx"

namespace
{
constexpr size_t FcbNameFieldsLength = 11;
} // namespace

bool ProcessFoundFileFCB( const DosDirectoryEntry & entry, uint8_t search )
{
    if ( !MatchesSearchAttributes( entry.info.attributes, search ) )
    {
        tracer.Trace( "  file '%s' attr %#x doesn't match the attribute filter %#x\n", entry.shortName.c_str(),
                      entry.info.attributes, search );
        return false;
    }
    return true;
}

std::vector<DosDirectoryEntry> FcbPlainFilesMatching( const std::string & pattern )
{
    std::vector<DosDirectoryEntry> entries;
    std::vector<DosDirectoryEntry> matches;
    if ( 0 != g_dosFileSystem.Search( pattern, entries ) )
        return matches;
    for ( DosDirectoryEntry & entry : entries )
        if ( ProcessFoundFileFCB( entry, 0 ) )
            matches.push_back( std::move( entry ) );
    return matches;
}

std::string RenamedFcbFields( const std::string & oldFields, const uint8_t * newFields )
{
    std::string fields( FcbNameFieldsLength, ' ' );
    for ( size_t i = 0; i < FcbNameFieldsLength; i++ )
        fields[ i ] = ( '?' == newFields[ i ] && i < oldFields.size() ) ? oldFields[ i ] : (char) newFields[ i ];
    return fields;
}
