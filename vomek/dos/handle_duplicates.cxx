// Int 21h duplicate and force-duplicate. Duplicates share the file and its position, as DOS
// handles made from one open do; a duplicate of a built-in handle stands for the same device.

#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "frontend/globals.hxx"
#include "host/moxtrace.hxx"

#include <cerrno>
#include <cstring>

void DosDuplicateHandle()
{
    cpu.set_carry( true );
    uint16_t source = cpu.get_bx();
    int index = FindFileEntryIndex( source );
    if ( index >= 0 )
    {
        const FileEntry & original = g_fileEntries[ index ];
        uint16_t handle = AddHandle( original.path, original.fp, original.mode, FindFirstFreeFileHandle(), original.device );
        cpu.set_ax( handle );
        SetDosSuccess();
        tracer.Trace( "  successfully created duplicate handle of %04x as %04x\n", source, handle );
        UpdateHandleMap();
    }
    else if ( source >= BuiltInHandleCount || DOS_HANDLE_INVALID == g_builtInHandles[ source ] )
    {
        cpu.set_ax( (uint16_t) DosError::FileNotFound );
        tracer.Trace( "  ERROR: attempt to duplicate non-existent handle %04x\n", source );
    }
    else
    {
        // A free built-in number takes the device; otherwise a new handle from 5 on stands for
        // it, so that closing the duplicate never closes the original.
        uint16_t device = g_builtInHandles[ source ];
        uint16_t h = FindFirstFreeFileHandle();
        if ( h < BuiltInHandleCount )
            g_builtInHandles[ h ] = device;
        else
            AddHandle( std::string(), nullptr, 2, h, device );
        cpu.set_ax( h );
        SetDosSuccess();
        UpdateHandleMap();
    }
}

// The target handle comes to mean what the source means, so a program can point its standard
// output at a file (a child it starts inherits that) and back again.
void DosForceDuplicateHandle()
{
    uint16_t source = MapFileHandleCobolHack( cpu.get_bx() );
    uint16_t target = MapFileHandleCobolHack( cpu.get_cx() );
    cpu.set_carry( true );
    tracer.Trace( "  if CX %02x is open, close it. Duplicate BX %02x and put new handle in CX\n", target, source );
    int index = FindFileEntryIndex( source );
    bool builtIn = index < 0 && source < BuiltInHandleCount && DOS_HANDLE_INVALID != g_builtInHandles[ source ];
    if ( index < 0 && !builtIn )
    {
        cpu.set_ax( (uint16_t) DosError::FileNotFound );
        tracer.Trace( "  ERROR: attempt to duplicate non-existent handle %04x\n", source );
        return;
    }
    if ( source == target )
    {
        SetDosSuccess();
        return;
    }
    FileEntry copy;
    if ( builtIn )
        copy.device = g_builtInHandles[ source ];
    else
        copy = g_fileEntries[ index ];
    if ( FindFileEntryIndex( target ) >= 0 )
    {
        std::shared_ptr<FILE> fp = RemoveFileEntry( target );
        tracer.Trace( "  closed CX file handle %04x, fp %p\n", target, (void *) fp.get() );
    }
    else
        tracer.Trace( "  can't find CX handle to close\n" );
    if ( builtIn && target < BuiltInHandleCount )
        g_builtInHandles[ target ] = copy.device;
    else
        AddHandle( copy.path, copy.fp, copy.mode, target, copy.device );
    SetDosSuccess();
    UpdateHandleMap();
}
