/* A real C runtime on DOS: stdio files, unlink, reading standard input and writing standard
   output. Exit code 0 when all checks pass, else the failed check. */
#include <stdio.h>
#include <string.h>

static int check(int ok, int code)
{
    if (!ok) {
        printf("check %d failed\n", code);
        exit(code);
    }
    return 0;
}

int main(argc, argv)
int argc;
char **argv;
{
    FILE *fp;
    char line[80];
    int c, count;

    fp = fopen("CStdio.Txt", "w");
    check(fp != 0, 1);
    fputs("first line\n", fp);
    fprintf(fp, "%d %s\n", argc, argc > 1 ? argv[1] : "-");
    fclose(fp);

    fp = fopen("CSTDIO.TXT", "r");
    check(fp != 0, 2);
    check(fgets(line, sizeof line, fp) != 0, 3);
    check(strcmp(line, "first line\n") == 0, 4);
    check(fgets(line, sizeof line, fp) != 0, 5);
    check(strcmp(line, "2 arg\n") == 0, 6);
    check(fgets(line, sizeof line, fp) == 0, 7);
    fclose(fp);

    check(unlink("cstdio.txt") == 0, 8);
    check(fopen("CStdio.Txt", "r") == 0, 9);
    check(fopen("NOSUCH\\X.TXT", "w") == 0, 10);

    count = 0;
    while ((c = getchar()) != EOF)
        if (c == '\n')
            count++;
    printf("%d lines\n", count);
    return 0;
}
