set Super off
algebra a 1 1
set kleinbottle 1
check CP 99:1
check CP 0:3
Ignore
check CP 97:1
check CP_instanton 0 96:1
check CP_instanton 95 0:3
check CP 0:3
print done
