#include "WindowSet.h"

#include "shell/app/Application.h"

#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"

void createWindows(shell::TApplication &application)
{
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    application.CreateForm(Form1);
    application.CreateForm(Form4);
    application.CreateForm(Form5);
    application.CreateForm(Form6);
    application.CreateForm(Form7);
    application.CreateForm(Form8);
    application.CreateForm(Form9);
    application.CreateForm(Form10);
    application.CreateForm(Form11);
}
