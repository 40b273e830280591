#include "Windows.h"

#include "Unit10.h"
#include "Unit11.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit9.h"

#include "shell/Application.h"

void createWindows(shell::TApplication &application)
{
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    application.CreateForm(Form4);
    application.CreateForm(Form9);
    application.CreateForm(Form10);
    application.CreateForm(Form11);
}
