#include <cstdio>

int main()
{
    std::puts( "vyk: not yet" );
    return 1;
}
