#include "cli/send_list.hxx"

#include "port/host_file.hxx"
#include "text/messages.hxx"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vyk {

namespace fs = std::filesystem;

namespace {

bool Matches( std::string_view p, std::string_view n )
{
    std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while ( ni < n.size() )
    {
        if ( pi < p.size() && ( p[pi] == '?' || p[pi] == n[ni] ) )
        {
            ++pi;
            ++ni;
        }
        else if ( pi < p.size() && p[pi] == '*' )
        {
            starP = pi++;
            starN = ni;
        }
        else if ( starP != std::string_view::npos )
        {
            pi = starP + 1;
            ni = ++starN;
        }
        else
            return false;
    }
    while ( pi < p.size() && p[pi] == '*' )
        ++pi;
    return pi == p.size();
}

struct Search
{
    SendList & list;
    const std::string & pattern;
    bool recurse;
    bool full = false;

    // Entries of `directory` that match, sorted so that the order does not depend on the file
    // system. Names beginning with "." only match a pattern that begins with one.
    std::vector<fs::directory_entry> matching( const fs::path & directory ) const
    {
        std::vector<fs::directory_entry> found;
        std::error_code ec;
        for ( fs::directory_iterator it( directory.empty() ? "." : directory, ec ), end; !ec && it != end; it.increment( ec ) )
        {
            const std::string name = PathText( it->path().filename() );
            if ( name.front() == '.' && pattern.front() != '.' )
                continue;
            if ( MatchesPattern( pattern, name ) )
                found.push_back( *it );
        }
        std::sort( found.begin(), found.end(),
                   []( const fs::directory_entry & a, const fs::directory_entry & b ) { return a.path() < b.path(); } );
        return found;
    }

    void add( const fs::path & directory )
    {
        for ( const fs::directory_entry & entry : matching( directory ) )
        {
            if ( full )
                return;
            const fs::path shown = directory / entry.path().filename();
            std::error_code ec;
            if ( entry.is_directory( ec ) )
            {
                // A linked directory is not entered: it could lead back into the tree.
                if ( recurse && !entry.is_symlink( ec ) )
                    add( shown );
            }
            else if ( entry.is_regular_file( ec ) )
            {
                if ( list.files.size() >= SendList::MaxFiles )
                {
                    full = true;
                    return;
                }
                const std::uint64_t size = entry.file_size( ec );
                list.files.push_back( { PathText( shown ), size } );
                list.totalBytes += size;
            }
        }
    }
};

bool AnyFileMatches( const fs::path & directory, const Search & search )
{
    std::error_code ec;
    for ( const fs::directory_entry & entry : search.matching( directory ) )
        if ( entry.is_regular_file( ec ) )
            return true;
    return false;
}

} // namespace

bool MatchesPattern( std::string_view pattern, std::string_view name )
{
    if ( pattern == "*.*" )
        return true;
    return Matches( pattern, name );
}

void AddToSendList( SendList & list, const std::string & argument, bool recurse, Console & console )
{
    const fs::path path = HostPath( argument );
    const std::string pattern = PathText( path.filename() );
    Search search{ list, pattern, recurse };
    if ( pattern.empty() || !AnyFileMatches( path.parent_path(), search ) )
    {
        console.white( std::string( Say( msg::FileNotFound ) ) + argument + "\a" );
        console.line();
        return;
    }
    if ( list.files.size() >= SendList::MaxFiles )
    {
        console.white( Say( msg::TooManyFiles ) );
        console.line();
        return;
    }
    search.add( path.parent_path() );
}

} // namespace vyk
