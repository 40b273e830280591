#include "WindowSet.h"

#include "Application.h"

#include "windows/Unit1.h"
#include "windows/Unit10.h"
#include "windows/Unit11.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit6.h"
#include "windows/Unit7.h"
#include "windows/Unit8.h"
#include "windows/Unit9.h"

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
