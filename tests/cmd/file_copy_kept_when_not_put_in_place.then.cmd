system cat ~/out.txt.copy*
