#pragma once
// Base of the tests that call DOS services directly: cleared memory and file tables, and a new
// temporary folder as drive C:, removed again after each test.

#include "cpu/i8086.hxx"
#include "dos/directory_search.hxx"
#include "dos/file_tables.hxx"
#include "host/dos_filesystem.hxx"
#include "state/process_state.hxx"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

class DosRootTest : public ::testing::Test
{
protected:
    // `prefix` names the temporary folder, followed by the process and the test name.
    void SetUpRoot( const char * prefix )
    {
        root = std::filesystem::temp_directory_path() /
            ( std::string( prefix ) + "-" + std::to_string( getpid() ) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() );
        std::filesystem::create_directories( root );
        snprintf( g_acRoot, sizeof g_acRoot, "%s/", root.generic_string().c_str() );
        g_dosFileSystem.SetRoot( g_acRoot, g_acRoot );
        memset( memory, 0, MemorySize );
        ResetFileTables();
        CloseFindFirst();
    }
    void TearDown() override
    {
        ResetFileTables();
        std::error_code ec;
        std::filesystem::remove_all( root, ec );
    }

    std::filesystem::path root;
};
