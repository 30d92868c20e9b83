#include <cstdio>

int main()
{
    std::puts( "paglon: not yet" );
    return 1;
}
