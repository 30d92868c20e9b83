// Int 10h: the video BIOS of a colour text adapter with four pages at B800h.

#include "bios/video.hxx"

#include "bios/bios_data.hxx"
#include "bios/video_scroll.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"

#include <cctype>
#include <cstring>

bool ignorableFirstCall = true;

namespace
{

uint8_t PageFromRegister( uint8_t page ) { return page < DisplayPages ? page : 0; }

// Redraws row r when it is on the page the terminal shows.
void RefreshRow( uint8_t page, int row )
{
    if ( page == GetActiveDisplayPage() && row < GetScreenRows() )
        UpdateDisplayRow( row );
}

// A new row count: the terminal area is set up again at the new size and every row redrawn.
void ChangeScreenRows( int rows )
{
    tracer.Trace( "  setting screen rows to %u\n", (unsigned) rows );
    SetScreenRows( rows );
    g_consoleConfig.RestoreConsoleOutput( false );
    s_firstTimeFlip = false;
    if ( !g_forceConsole )
        g_consoleConfig.EstablishConsoleOutput( ScreenColumns, rows );
    ClearLastUpdateBuffer();
}

void SetVideoModeFunction()
{
    PerhapsFlipTo80xRows();
    uint8_t rowsM1OnEntry = GetScreenRowsM1();
    uint8_t mode = cpu.al() & 0x7f;
    if ( cpu.al() & 0x80 )
        SetVideoModeOptions( GetVideoModeOptions() | 0x80 );
    tracer.Trace( "  set video mode to %#x, options are %#x\n", mode, GetVideoModeOptions() );
    if ( 2 == mode || 3 == mode )
        SetVideoMode( DefaultVideoMode );
    // The first mode set keeps the rows the run started with (-C:n); later ones return to 25.
    if ( DefaultScreenRows - 1 != rowsM1OnEntry && !ignorableFirstCall )
        ChangeScreenRows( DefaultScreenRows );
    ignorableFirstCall = false;
}

void SetCursorShape()
{
    uint8_t top = cpu.ch() & 0x1f;
    uint8_t bottom = cpu.cl() & 0x1f;
    uint8_t visibility = ( cpu.ch() >> 5 ) & 3;
    tracer.Trace( "  set cursor size to top %u, bottom %u, visibility %u\n", top, bottom, visibility );
    if ( g_consoleConfig.OutputEstablished() )
        SetHostCursorVisible( 1 != visibility );
}

void SetCursorPositionFunction()
{
    PerhapsFlipTo80xRows();
    uint8_t page = cpu.bh();
    tracer.Trace( "  set cursor position to row %d col %d on page %u\n", cpu.dh(), cpu.dl(), page );
    CursorPosition previous = GetCursorPosition( page );
    SetCursorPosition( page, { cpu.dl(), cpu.dh() } );
    if ( g_use80xRowsMode )
        UpdateScreenCursorPosition( cpu.dh(), cpu.dl() );
    else if ( 0 == cpu.dl() && cpu.dh() == previous.row + 1 )
    {
        // A program that moves to the start of the next line has ended a line of its output.
        HostWriteProgramByte( '\n' );
        HostFlushStdout();
    }
}

void GetCursorPositionFunction()
{
    uint8_t page = cpu.bh();
    CursorPosition position = GetCursorPosition( page );
    cpu.set_cx( 0 );
    cpu.set_dl( position.column );
    cpu.set_dh( position.row );
    tracer.Trace( "  get cursor position row %d col %d on page %u\n", position.row, position.column, page );
}

void SelectActivePage()
{
    if ( cpu.al() >= DisplayPages )
        return;
    PerhapsFlipTo80xRows();
    tracer.Trace( "  set video page to %d\n", cpu.al() );
    SetActiveDisplayPage( cpu.al() );
    if ( g_use80xRowsMode )
        UpdateDisplay();
}

void ScrollFunction( bool up )
{
    if ( !g_use80xRowsMode )
        return;
    ScrollRequest request { cpu.al(), cpu.ch(), cpu.cl(), cpu.dh(), cpu.dl(), cpu.bh() };
    tracer.Trace( up ? "  scroll window up %u lines, rul %u, cul %u, rlr %u, clr %u\n"
                     : "  scroll window down %u lines, rul %u, cul %u, rlr %u, clr %u\n",
                  request.lines, request.top, request.left, request.bottom, request.right );
    if ( ScrollActivePage( request, up ) )
        UpdateDisplay();
}

char Printable( uint8_t ch ) { return ch >= 0x20 && ch < 0x7f ? (char) ch : '.'; }

void ReadCharacterAndAttribute()
{
    PerhapsFlipTo80xRows();
    if ( g_use80xRowsMode )
    {
        uint8_t page = PageFromRegister( cpu.bh() );
        CursorPosition cursor = GetCursorPosition( page );
        const uint8_t * cell = GetVideoCell( page, cursor.row, cursor.column );
        cpu.set_al( cell[ 0 ] );
        cpu.set_ah( cell[ 1 ] );
    }
    else
        cpu.set_ax( 0x0020 );
    tracer.Trace( " returning character %02x, '%c'\n", cpu.al(), Printable( cpu.al() ) );
}

void WriteCharacter( bool withAttribute )
{
    uint8_t ch = cpu.al();
    uint8_t page = PageFromRegister( cpu.bh() );
    CursorPosition cursor = GetCursorPosition( page );
    if ( withAttribute )
        tracer.Trace( "  output character %#x, '%c', %#x times, attribute %#x, row %u, col %u, display page %u\n", ch,
                      Printable( ch ), cpu.get_cx(), cpu.bl(), cursor.row, cursor.column, cpu.bh() );
    else
    {
        if ( 0x1b == ch )
            ch = 0x20;
        tracer.Trace( "  output character only %#x, %#x times, row %u, col %u, display page %u\n", ch, cpu.get_cx(), cursor.row,
                      cursor.column, cpu.bh() );
    }

    if ( g_use80xRowsMode )
    {
        // Only the one cell at the cursor is written, whatever the count: programs rely on the
        // count only for runs of blanks, which the next output covers.
        if ( 0 != cpu.get_cx() )
        {
            uint8_t * cell = GetVideoCell( page, cursor.row, cursor.column );
            cell[ 0 ] = ch;
            if ( withAttribute )
                cell[ 1 ] = cpu.bl();
        }
        RefreshRow( page, cursor.row );
        return;
    }

    if ( withAttribute && 0x1b == ch )
        ch = 0x20;
    if ( !withAttribute || 0 != ch )
        send_character( ch );
    HostFlushStdout();
}

void GetVideoModeFunction()
{
    cpu.set_al( ( GetVideoModeOptions() & 0x80 ) | GetVideoMode() );
    cpu.set_ah( ScreenColumns );
    cpu.set_bh( GetActiveDisplayPage() );
    tracer.Trace( "  returning video mode %u, columns %u, display page %u, options %#x\n", GetVideoMode(), ScreenColumns,
                  cpu.bh(), GetVideoModeOptions() );
}

void CharacterGenerator()
{
    TraceBiosInfo();
    tracer.Trace( "  character generator routine %#x\n", cpu.al() );
    PerhapsFlipTo80xRows();
    switch ( cpu.al() )
    {
        case 0x12: ChangeScreenRows( 50 ); break; // 8x8 font
        case 0x14: ChangeScreenRows( 25 ); break; // 8x16 font
        case 0x30:
        {
            uint8_t rowsM1 = GetScreenRowsM1();
            cpu.set_dl( rowsM1 );
            cpu.set_cx( 24 == rowsM1 ? 16 : 49 == rowsM1 ? 8 : 14 );
            cpu.set_es( 0x0050 );
            cpu.set_bp( 0 );
            tracer.Trace( "  returning dl (rows) %u and cx %u points\n", cpu.dl(), cpu.get_cx() );
            break;
        }
        default: break;
    }
}

// The program's path ends in `suffix` (lower case), compared without regard to case.
bool AppNameEndsWith( const char * suffix )
{
    size_t length = strlen( g_acApp );
    size_t suffixLength = strlen( suffix );
    if ( length <= 5 || length < suffixLength )
        return false;
    const char * tail = g_acApp + length - suffixLength;
    for ( size_t i = 0; i < suffixLength; i++ )
        if ( std::tolower( (unsigned char) tail[ i ] ) != suffix[ i ] )
            return false;
    return true;
}

void AlternateSelect()
{
    PerhapsFlipTo80xRows();
    TraceBiosInfo();
    switch ( cpu.bl() )
    {
        case 0x10:
            tracer.Trace( "  app check in video subsystem config, app: '%s'\n", g_acApp );
            // Two programs misbehave with the usual answer and expect these instead.
            if ( AppNameEndsWith( "wp.com" ) )
                cpu.set_bx( 0x000a );
            else if ( AppNameEndsWith( "qc.exe" ) )
                cpu.set_cx( 3 );
            else
            {
                cpu.set_bx( 0 ); // colour, 64K
                cpu.set_cx( 3 );
            }
            break;
        case 0x30:
            tracer.Trace( "  select scan lines for alphanumeric modes: %u\n", cpu.al() );
            cpu.set_al( 0x12 );
            break;
        case 0x32:
            tracer.Trace( "  enable cpu access to video RAM: %d\n", cpu.al() );
            cpu.set_al( 0 );
            break;
        default: tracer.Trace( "  unhandled code %#x\n", cpu.bl() ); break;
    }
}

void DisplayCombination()
{
    PerhapsFlipTo80xRows();
    if ( 0 == cpu.al() )
    {
        cpu.set_al( 0x1a );
        cpu.set_bl( GetVideoDisplayCombination() );
        cpu.set_bh( 0 );
        tracer.Trace( "  getting video display combination, returning %#x\n", cpu.bl() );
    }
    else if ( 1 == cpu.al() )
    {
        tracer.Trace( "  setting video display combination to %#x\n", cpu.bl() );
        cpu.set_al( 0x1a );
    }
    TraceBiosInfo();
}
} // namespace

void TraceBiosInfo()
{
    tracer.Trace( "  bios information:\n" );
    tracer.Trace( "    0x49 display mode:              %#x\n", GetVideoMode() );
    tracer.Trace( "    0x62 active display page:       %#x\n", *BiosByte( BiosOffsetActivePage ) );
    tracer.Trace( "    0x84 screen rows:               %#x\n", GetScreenRowsM1() );
    tracer.Trace( "    0x87 ega feature bits:          %#x\n", GetVideoModeOptions() );
    tracer.Trace( "    0x89 video display area:        %#x\n", GetVideoDisplayArea() );
    tracer.Trace( "    0x8a video display combination: %#x\n", GetVideoDisplayCombination() );
}

void handle_int_10( uint8_t ah )
{
    switch ( ah )
    {
        case 0x00: SetVideoModeFunction(); break;
        case 0x01: SetCursorShape(); break;
        case 0x02: SetCursorPositionFunction(); break;
        case 0x03: GetCursorPositionFunction(); break;
        case 0x05: SelectActivePage(); break;
        case 0x06: ScrollFunction( true ); break;
        case 0x07: ScrollFunction( false ); break;
        case 0x08: ReadCharacterAndAttribute(); break;
        case 0x09: WriteCharacter( true ); break;
        case 0x0a: WriteCharacter( false ); break;
        case 0x0e: TeletypeOutput(); break;
        case 0x0f: GetVideoModeFunction(); break;
        case 0x10: break; // palette: accepted, nothing to do on a text-only adapter
        case 0x11: CharacterGenerator(); break;
        case 0x12: AlternateSelect(); break;
        case 0x15: cpu.set_ax( 0 ); break;
        case 0x1a: DisplayCombination(); break;
        case 0x1b:
        case 0x1c: cpu.set_al( 0 ); break; // state functions: not supported
        case 0xef: cpu.set_dl( 0xff ); break;
        case 0xfa: cpu.set_bx( 0 ); break;
        case 0xfe: break;
        case 0xff:
            if ( g_use80xRowsMode )
                UpdateDisplay();
            break;
        default: tracer.Trace( "unhandled int10 command %u == %02x\n", ah, ah ); break;
    }
}
