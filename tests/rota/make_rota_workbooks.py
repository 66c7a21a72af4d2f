#!/usr/bin/env python3
"""Writes the real .xlsx workbooks the rota spreadsheet tests read, with openpyxl, into the
folder given as the only argument. Run by CTest as a fixture step before those tests."""
import datetime
import os
import sys

from openpyxl import Workbook


def save(book, folder, name):
    book.save(os.path.join(folder, name))


def sheets(folder):
    book = Workbook()
    book.active.title = "Notes"
    book.active["A1"] = "Read me first"
    other = book.create_sheet("Drivers")
    other["A1"] = "Names"
    rota = book.create_sheet("Rota IMPORT")
    rota["A1"] = "the rota"
    save(book, folder, "sheets.xlsx")


def only_d3(folder):
    book = Workbook()
    book.active["D3"] = "x"
    save(book, folder, "d3.xlsx")


def values(folder):
    book = Workbook()
    sheet = book.active
    for row, value in enumerate([0.5, 0.999999, 25569, 25569.5, 25569.0003, 1, 1.25, 19999,
                                 80000, "TRUE", "  padded  "], start=1):
        sheet.cell(row=row, column=1, value=value)
    save(book, folder, "values.xlsx")


def header_on_row_five(folder):
    book = Workbook()
    sheet = book.active
    sheet.title = "Week"
    sheet["A1"] = "Solent Freight"
    sheet["A2"] = "Rota for the week"
    sheet["A4"] = "Printed on Monday"
    for column, text in enumerate(["Date", "Start", "Finish", "Name", "Reg", "Base"], start=1):
        sheet.cell(row=5, column=column, value=text)
    sheet.append([datetime.datetime(2025, 3, 5), datetime.time(6, 0), datetime.time(14, 30),
                  "Jane Reid", "AB12 CDE", "Northam"])
    sheet.append(["06/03/2025", "22:00", "06:00", "JR", "", ""])
    sheet.append([datetime.datetime(2025, 3, 7), "later", "16:00", "Jane Reid", "", ""])
    save(book, folder, "header_row5.xlsx")


def header_on_row_twenty_one(folder):
    book = Workbook()
    sheet = book.active
    for row in range(1, 21):
        sheet.cell(row=row, column=1, value="title line %d" % row)
    for column, text in enumerate(["Date", "Start", "End", "Driver"], start=1):
        sheet.cell(row=21, column=column, value=text)
    sheet.append(["05/03/2025", "06:00", "14:00", "Jane Reid"])
    save(book, folder, "header_row21.xlsx")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for write in (sheets, only_d3, values, header_on_row_five, header_on_row_twenty_one):
        write(folder)


if __name__ == "__main__":
    main()
