#include "host/moxtrace.hxx"

int main()
{
    return 0;
}
